// A start and an exit with a 100 MB settings file (a hand-kept section of
// notes beside the program's keys): reading every setting, and writing
// them all back, against reading the file's bytes and writing them once,
// synced.
#include "settings/ProfileFile.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Builds one large settings file on disk, keeps its bytes in memory, and times four cases against
// it. Two pairs match up: a plain read against loadSettings, and a single plain write against
// saveSettings. The cases share the file and both writing cases replace or update it in place, so
// each one starts from what the case before left.
struct LargeSettingsFile
{
    QTemporaryDir dir;
    // Built from dir, so dir must stay declared above it: members are initialised in declaration
    // order.
    QString path = dir.filePath(QStringLiteral("HEdit.Ini"));
    QByteArray bytes;

    LargeSettingsFile()
    {
        Settings config;
        config.setHistory(QStringList{QStringLiteral("/home/u/a.txt"), QStringLiteral("/home/u/b.txt")});
        ProfileFile file(path);
        saveSettings(file, config, QRect(10, 20, 640, 480));
        QFile f(path);
        // Append puts the notes after the settings just saved instead of overwriting them.
        f.open(QIODevice::ReadWrite | QIODevice::Append);
        f.write("[NOTES]\r\n");
        const QByteArray line = "note=" + QByteArray(90, 'n') + "\r\n";
        // Each line is 5 + 90 + 2 = 97 bytes, so the loop stops after 1,030,928 lines, at
        // 100,000,016 bytes.
        for (qint64 written = 0; written < 100 * 1000 * 1000; written += line.size())
            f.write(line);
        f.close();
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
};

LargeSettingsFile &largeFile()
{
    // Built on the first call, which each case makes before its timed loop, so the building is not
    // measured.
    static LargeSettingsFile file;
    return file;
}

void BM_SettingsStart_ReadBytes(benchmark::State &state)
{
    LargeSettingsFile &large = largeFile();
    for (auto _ : state) {
        QFile f(large.path);
        f.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(f.readAll().size());
    }
    state.SetBytesProcessed(state.iterations() * large.bytes.size());
}
BENCHMARK(BM_SettingsStart_ReadBytes)->Unit(benchmark::kMillisecond);

void BM_SettingsStart_Load(benchmark::State &state)
{
    LargeSettingsFile &large = largeFile();
    for (auto _ : state) {
        // New objects each round, as a start of the program would have.
        Settings config;
        const ProfileFile file(large.path);
        benchmark::DoNotOptimize(loadSettings(file, config, SettingsEnvironment{QStringLiteral("/"), QRect(0, 0, 1280, 800)}).debugLevel);
    }
    state.SetBytesProcessed(state.iterations() * large.bytes.size());
}
BENCHMARK(BM_SettingsStart_Load)->Unit(benchmark::kMillisecond);

void BM_SettingsExit_WriteBytesOnce(benchmark::State &state)
{
    LargeSettingsFile &large = largeFile();
    for (auto _ : state) {
        QSaveFile f(large.path);
        f.open(QIODevice::WriteOnly);
        f.write(large.bytes);
        // QSaveFile writes to a temporary file; only commit puts it in place of the old one.
        f.commit();
    }
    state.SetBytesProcessed(state.iterations() * large.bytes.size());
}
BENCHMARK(BM_SettingsExit_WriteBytesOnce)->Unit(benchmark::kMillisecond);

void BM_SettingsExit_Save(benchmark::State &state)
{
    LargeSettingsFile &large = largeFile();
    int round = 0;
    for (auto _ : state) {
        Settings config;
        // The rounds give 10, 9, 10 and so on.
        config.setFontSize(9 + (++round % 2)); // a changed value each time
        ProfileFile file(large.path);
        saveSettings(file, config, QRect(10, 20, 640, 480));
    }
    state.SetBytesProcessed(state.iterations() * large.bytes.size());
}
BENCHMARK(BM_SettingsExit_Save)->Unit(benchmark::kMillisecond);

} // namespace
