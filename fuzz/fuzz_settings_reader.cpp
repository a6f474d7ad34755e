// The profile-file reader over any bytes: values are at most 2047 characters
// and hold no line break, numbers follow the number rule, and a key written
// reads back as written while every other key keeps its value. Writes held
// and written at once make the file that the same writes one by one make.
#include "FuzzBytes.h"
#include "FuzzFile.h"
#include "settings/ProfileFile.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QStringList>

#include <algorithm>

#include <utility>
#include <vector>

namespace {

// Names that may be in the file: each "[section]" and each "key=" before it
// is a guess, found here without the reader's rules, plus names from the
// settings the program reads.
std::vector<std::pair<QString, QString>> namesIn(const QByteArray &bytes)
{
    std::vector<std::pair<QString, QString>> names{{QStringLiteral("OPTION"), QStringLiteral("STRNUM")},
                                                   {QStringLiteral("font"), QStringLiteral("FontSize")}};
    QString section;
    for (const QByteArray &raw : bytes.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (line.startsWith(u'[') && line.contains(u']'))
            section = line.mid(1, line.indexOf(u']') - 1).trimmed();
        else if (line.contains(u'=') && names.size() < 12)
            names.emplace_back(section, line.left(line.indexOf(u'=')).trimmed());
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    ProfileFile file(fuzzFileWith(data, size));
    const auto names = namesIn(bytes);
    QStringList before;
    for (const auto &[section, key] : names) {
        const QString value = file.readString(section, key, QStringLiteral("<default>"));
        fuzzExpect(value.size() <= ProfileFile::MaxValueLength, "a value of at most 2047 characters", key);
        fuzzExpect(!value.contains(u'\r') && !value.contains(u'\n'), "no line break in a value", key);
        fuzzExpect(file.readInteger(section, key, -7) == ProfileFile::parseInteger(file.readString(section, key, QString())).value_or(-7),
                   "readInteger follows the number rule", key);
        before << value;
    }
    // A write of one of the names: it reads back, the others keep theirs.
    const std::size_t which = size > 0 ? data[0] % names.size() : 0;
    const auto &[section, key] = names[which];
    const QString value = QStringLiteral("v%1").arg(size);
    try {
        file.writeString(section, key, value);
    } catch (const PlatformError &) {
        return 0; // a name that cannot be written (a blank section, say)
    }
    ProfileFile reread(file.path());
    fuzzExpect(reread.readString(section, key, QString()) == value, "a written key reads back", key);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto &[s, k] = names[i];
        if (s.compare(section, Qt::CaseInsensitive) == 0 && k.compare(key, Qt::CaseInsensitive) == 0)
            continue;
        const QString now = reread.readString(s, k, QStringLiteral("<default>"));
        fuzzExpect(now == before[qsizetype(i)], "other keys keep their values:",
                   QStringLiteral("[%1] %2 was \"%3\", is \"%4\"").arg(s, k, before[qsizetype(i)], now));
    }

    // A few writes of names in the file and new ones, one of them perhaps a
    // text only UTF-8 holds.
    struct Write
    {
        QString section, key, value;
    };
    std::vector<Write> writes;
    for (std::size_t i = 1; i < std::min<std::size_t>(size, 6); ++i) {
        const auto &[s, k] = names[data[i] % names.size()];
        const bool fresh = data[i] & 0x40;
        writes.push_back({fresh ? QStringLiteral("NEW%1").arg(data[i] & 3) : s, fresh ? QStringLiteral("k%1").arg(i) : k,
                          data[i] & 0x80 ? QStringLiteral("caf\u00e9 %1").arg(i) : QStringLiteral("w%1").arg(i)});
    }
    auto readAll = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    QByteArray oneByOne;
    try {
        ProfileFile each(fuzzFileWith(data, size));
        for (const Write &w : writes)
            each.writeString(w.section, w.key, w.value);
        oneByOne = readAll(each.path());
    } catch (const PlatformError &) {
        return 0;
    }
    ProfileFile held(fuzzFileWith(data, size));
    held.beginWrites();
    try {
        for (const Write &w : writes)
            held.writeString(w.section, w.key, w.value);
        held.commitWrites();
    } catch (const PlatformError &) {
        fuzzExpect(false, "held writes fail where the same writes one by one do not");
    }
    fuzzExpect(readAll(held.path()) == oneByOne, "held writes make the file the same writes one by one make");
    return 0;
}
