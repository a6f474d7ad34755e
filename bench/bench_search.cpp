// Find, continued find (F3) and replace-all through the dialogs' code paths
// on the text control, against QString doing the same work on the same text.
#include "bench/BenchData.h"
#include "bench/BenchMemory.h"
#include "editor/MainWindow.h"
#include "platform/MessageBox.h"
#include "textview/TextEdit.h"
#include "search/ReplaceDialog.h"
#include "search/FindDialog.h"
#include "search/SearchHost.h"
#include "settings/Settings.h"
#include "tests/support/MainWindowSetupForTests.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {

// Two characters that occur about once in every five lines, in the letter
// case of the document; searched with the dialog's defaults (case folded).
const QString FindPattern = QStringLiteral("Qt");
// The continued steps of BM_FindNext_*.
constexpr int NextSteps = 100000;
// The shared document (about 50 MB, 500,000 lines) with one marker at the
// end of every `every`-th line.
const QString Marker = QStringLiteral("★置");
const QString Replacement = QStringLiteral("☆換え");

QString markedDocument(int every)
{
    const QString &all = benchdata::documentText();
    QString out;
    out.reserve(all.size() + all.size() / 100);
    qsizetype from = 0;
    for (int line = 0; line < benchdata::documentLines; ++line) {
        const qsizetype end = all.indexOf(QStringLiteral("\r\n"), from);
        out += QStringView(all).mid(from, end - from);
        if (line % every == every - 1)
            out += Marker;
        out += QStringLiteral("\r\n");
        from = end + 2;
    }
    return out;
}

// Replace-all: 100,000 markers.
const QString &replaceDocument()
{
    static const QString text = markedDocument(5);
    return text;
}

// Continued steps: 125,000 markers, so that 100,000 steps after the first
// find all find one, about as far apart as the replace-all markers.
const QString &stepDocument()
{
    static const QString text = markedDocument(4);
    return text;
}

// A dialog's text box, found by its name as a test tool finds it.
QComboBox *textBox(const QObject &dialog, const char *name)
{
    return dialog.findChild<QComboBox *>(QString::fromLatin1(name));
}

// Answers every box: Yes to questions, OK to reports.
class Yes : public MessageBoxService
{
public:
    Yes() { setMessageBoxes(this); }
    ~Yes() override { setMessageBoxes(nullptr); }
    MessageAnswer show(QWidget *, const QString &, const QString &, MessageIcon,
                       MessageButtons buttons) override
    {
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
};

// The main window's part: the caret model follows the selection's start.
// Word wrap is on, at the control's edge.
class Host : public SearchHost
{
public:
    Settings config;
    QWidget main;
    TextEdit editor{&main};
    TextEdit stripEditor;
    qint64 caretModelLine = 0, caretModelColumn = 0;

    Host()
    {
        main.resize(800, 600);
        editor.resize(800, 600);
        editor.setWordWrap(true);
        QObject::connect(&editor, &TextEdit::selectionChanged, &main,
                         [this] { updateCaretStatus(&editor); });
    }
    QWidget *mainWindow() override { return &main; }
    TextEdit *mainEditor() override { return &editor; }
    TextEdit *compactEditor() override { return &stripEditor; }
    bool compactActive() const override { return false; }
    qint64 caretLine() const override { return caretModelLine; }
    qint64 caretColumn() const override { return caretModelColumn; }
    void setCaretModel(qint64 line, qint64 column) override
    {
        caretModelLine = line;
        caretModelColumn = column;
    }
    void resetLastKey() override {}
    void updateCaretStatus(TextEdit *e) override
    {
        const qint64 p = e->selStart();
        const qint64 line = e->lineFromChar(p);
        setCaretModel(line, p - e->lineIndex(line));
    }
    void keepCaretVisible(TextEdit *) override {}
    void markModified() override {}
};

void BM_FindAll_Control(benchmark::State &state)
{
    Yes answers;
    Host host;
    host.editor.setText(benchdata::documentText());
    FindDialog dialog(host, &host.main);
    textBox(dialog, "findTextBox")->setEditText(FindPattern);
    qint64 found = 0;
    for (auto _ : state) {
        dialog.setNewSearchState();
        host.editor.setSelStart(0);
        found = 0;
        dialog.startSearch();
        if (host.editor.selLength() == 0)
            break;
        do {
            ++found;
            dialog.saveOptions();
        } while (dialog.findStep() >= 0);
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindAll_Control)->Unit(benchmark::kMillisecond);

void BM_FindAll_QString(benchmark::State &state)
{
    const QString &text = benchdata::documentText();
    qint64 found = 0;
    for (auto _ : state) {
        found = 0;
        for (qsizetype p = text.indexOf(FindPattern); p >= 0;
             p = text.indexOf(FindPattern, p + FindPattern.size()))
            ++found;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindAll_QString)->Unit(benchmark::kMillisecond);

// F3 in the main window, step after step, with the window's own caret model,
// status bar and scrolling; word wrap on at the window's edge.
void BM_FindNext_Control(benchmark::State &state)
{
    Yes answers;
    QTemporaryDir dir;
    Settings config;
    config.setWordWrap(true);
    MainWindow window(config, mainWindowSetupIn(dir));
    window.resize(800, 600);
    window.show();
    window.mainEditor()->setText(stepDocument());
    FindDialog dialog(window, &window);
    window.setSearchDialogs(&dialog, nullptr);
    textBox(dialog, "findTextBox")->setEditText(Marker);
    qint64 steps = 0;
    for (auto _ : state) {
        dialog.setNewSearchState();
        window.mainEditor()->setSelStart(0);
        dialog.startSearch();
        for (steps = 0; steps < NextSteps; ++steps)
            window.findNext();
    }
    state.counters["steps"] = double(steps);
    state.counters["at"] = double(window.mainEditor()->selStart());
}
BENCHMARK(BM_FindNext_Control)->Unit(benchmark::kMillisecond);

void BM_FindNext_QString(benchmark::State &state)
{
    const QString &text = stepDocument();
    qsizetype p = 0;
    for (auto _ : state) {
        p = text.indexOf(Marker, 0);
        for (int step = 0; step < NextSteps && p >= 0; ++step)
            p = text.indexOf(Marker, p + Marker.size());
        benchmark::DoNotOptimize(p);
    }
    state.counters["steps"] = double(NextSteps);
    state.counters["at"] = double(p);
}
BENCHMARK(BM_FindNext_QString)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll_Control(benchmark::State &state)
{
    Yes answers;
    Host host;
    ReplaceDialog dialog(host, &host.main);
    textBox(dialog, "findTextBox")->setEditText(Marker);
    textBox(dialog, "replaceTextBox")->setEditText(Replacement);
    double docMiB = 0, kept = 0, keptAfterUndo = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A text of the control's own, as after an open.
        QString own = replaceDocument();
        own.detach();
        docMiB = double(own.size()) * 2 / (1024.0 * 1024.0);
        host.editor.setText(std::move(own));
        const double before = benchmemory::residentMiB();
        benchmemory::resetPeakResident();
        state.ResumeTiming();
        dialog.replaceAll();
        state.PauseTiming();
        kept = benchmemory::residentMiB() - before;
        peak = benchmemory::peakResidentMiB() - before;
        host.editor.undo();
        keptAfterUndo = benchmemory::residentMiB() - before;
        state.ResumeTiming();
    }
    state.counters["replaced"] = double(dialog.replacementCount());
    state.counters["document_MiB"] = docMiB;
    // Memory held beyond the document before the replacement: after it
    // (its undo included), at its peak, and after undoing it.
    state.counters["kept_MiB"] = kept;
    state.counters["peak_MiB"] = peak;
    state.counters["kept_after_undo_MiB"] = keptAfterUndo;
}
BENCHMARK(BM_ReplaceAll_Control)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll_QString(benchmark::State &state)
{
    const QString &source = replaceDocument();
    const qint64 replaced = source.count(Marker);
    for (auto _ : state) {
        state.PauseTiming();
        QString text = source;
        text.detach();
        state.ResumeTiming();
        text.replace(Marker, Replacement);
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["replaced"] = double(replaced);
}
BENCHMARK(BM_ReplaceAll_QString)->Unit(benchmark::kMillisecond);

} // namespace
