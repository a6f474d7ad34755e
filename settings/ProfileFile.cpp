#include "settings/ProfileFile.h"

#include "document/CodePage.h"
#include "document/DocumentFile.h"
#include "document/FileSystem.h"
#include "platform/PlatformError.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\v' || u == u'\f';
}

QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool hasLineBreak(QStringView s)
{
    return s.contains(u'\r') || s.contains(u'\n');
}

// A value that would lose its blanks or its quotes when read back is written
// in quotes; the reader takes them off again.
QString quotedForWriting(const QString &value)
{
    const bool blankEnds = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool quoted = value.size() >= 2 && value.front() == u'"' && value.back() == u'"';
    if (blankEnds || quoted)
        return u'"' + value + u'"';
    return value;
}

const QByteArray crlf("\r\n");
const QByteArray utf8Mark("\xEF\xBB\xBF");

// A UTF-8 file keeps bytes that are not UTF-8 as escapes, as a document
// with the mark does, so every line reads back as it was.
QString decodeText(QByteArrayView bytes, bool utf8)
{
    return utf8 ? decodeDocument(utf8Mark + bytes.toByteArray()).text : cp932::decode(bytes);
}

QByteArray encodeText(QStringView text, bool utf8)
{
    return utf8 ? encodeDocument(text, DocumentEncoding::Utf8Bom).sliced(utf8Mark.size()) : cp932::encode(text);
}

// Names are matched as QString::compare without regard to case matches
// them: code point by code point, simply folded.
QString folded(QStringView name)
{
    QString out(name.size(), Qt::Uninitialized);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    const char16_t *p = name.utf16();
    const char16_t *const end = p + name.size();
    while (p < end) {
        if (QChar::isHighSurrogate(*p) && p + 1 < end && QChar::isLowSurrogate(p[1])) {
            const char32_t c = QChar::toCaseFolded(QChar::surrogateToUcs4(p[0], p[1]));
            *o++ = QChar::highSurrogate(c);
            *o++ = QChar::lowSurrogate(c);
            p += 2;
        } else {
            *o++ = char16_t(QChar::toCaseFolded(char32_t(*p)));
            ++p;
        }
    }
    return out;
}

QString heldKey(const QString &section, const QString &key)
{
    return folded(section) + QChar(u'\0') + folded(key);
}

// Whether the text reads back unchanged from a file in that encoding.
bool survives(QStringView text, bool utf8)
{
    return decodeText(encodeText(text, utf8), utf8) == text;
}

} // namespace

ProfileFile::ProfileFile(const QString &path) : filePath(path) {}

ProfileFile::Line ProfileFile::parseLine(QByteArray bytes, QByteArray eol, bool utf8)
{
    Line line;
    line.bytes = std::move(bytes);
    line.eol = std::move(eol);
    const QString text = decodeText(line.bytes, utf8);
    const QStringView t = trimBlanks(text);
    if (t.isEmpty())
        return line;
    line.kind = Kind::Other;
    if (t.front() == u';') {
        line.kind = Kind::Comment;
        return line;
    }
    if (t.front() == u'[') {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = trimBlanks(t.sliced(1, close - 1)).toString();
        }
        return line;
    }
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return line;
    line.kind = Kind::Key;
    line.name = trimBlanks(t.first(eq)).toString();
    line.value = trimBlanks(t.sliced(eq + 1)).toString();
    return line;
}

ProfileFile::Stamp ProfileFile::currentStamp() const
{
    Stamp s;
    struct stat st;
    if (::stat(encodeFileName(filePath).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.mtimeSec = st.st_mtim.tv_sec;
    s.mtimeNsec = st.st_mtim.tv_nsec;
    s.ctimeSec = st.st_ctim.tv_sec;
    s.ctimeNsec = st.st_ctim.tv_nsec;
    return s;
}

bool ProfileFile::refresh() const
{
    const Stamp now = currentStamp();
    if (loaded && now == stamp)
        return readError == 0;
    loaded = true;
    stamp = now;
    lines.clear();
    sections.clear();
    indexed = false;
    linesUtf8 = -1;
    readError = 0;
    utf8 = false;
    if (!now.exists)
        return true;
    const FileDescriptor file(::open(encodeFileName(filePath).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file) {
        readError = errno;
        return false;
    }
    QByteArray data;
    for (;;) {
        const qsizetype at = data.size();
        data.resize(at + std::max<qsizetype>(qsizetype(now.size) - at + 1, 65536));
        const ssize_t n = ::read(file.fd, data.data() + at, size_t(data.size() - at));
        if (n < 0 && errno == EINTR) {
            data.resize(at);
            continue;
        }
        if (n < 0) {
            readError = errno;
            return false;
        }
        data.resize(at + n);
        if (n == 0)
            break;
    }
    if (data.startsWith(utf8Mark)) {
        utf8 = true;
        data.remove(0, utf8Mark.size());
    }
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        qsizetype eolLen = 1;
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n')
            eolLen = 2;
        lines.append(parseLine(data.sliced(start, i - start), data.sliced(i, eolLen), utf8));
        i += eolLen - 1;
        start = i + 1;
    }
    if (start < n)
        lines.append(parseLine(data.sliced(start), QByteArray(), utf8));
    return true;
}

void ProfileFile::buildIndex() const
{
    if (indexed)
        return;
    sections.clear();
    SectionIndex *current = nullptr; // null outside the first section of a name
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line &l = lines[i];
        if (l.kind == Kind::Section) {
            const QString name = folded(l.name);
            if (sections.contains(name)) {
                current = nullptr;
            } else {
                current = &sections[name];
                current->insertAfter = i; // the header, until a key line follows
            }
            continue;
        }
        if (!current)
            continue;
        if (l.kind == Kind::Key)
            if (const QString name = folded(l.name); !current->keys.contains(name))
                current->keys.insert(name, i);
        if (l.kind == Kind::Key || l.kind == Kind::Other)
            current->insertAfter = i;
    }
    indexed = true;
}

qsizetype ProfileFile::findKey(const QString &section, const QString &key, qsizetype *insertAfter) const
{
    buildIndex();
    if (insertAfter)
        *insertAfter = -1;
    const auto s = sections.constFind(folded(section));
    if (s == sections.constEnd())
        return -1;
    if (insertAfter)
        *insertAfter = s->insertAfter;
    return s->keys.value(folded(key), -1);
}

const ProfileFile::HeldWrite *ProfileFile::findHeld(const QString &section, const QString &key) const
{
    if (held.isEmpty())
        return nullptr;
    const auto at = heldIndex.constFind(heldKey(section, key));
    return at == heldIndex.constEnd() ? nullptr : &held[*at];
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    if (const HeldWrite *w = findHeld(section, key))
        return w->value.size() > MaxValueLength ? w->value.first(MaxValueLength) : w->value;
    if (!refresh())
        return defaultValue;
    const qsizetype i = findKey(section, key, nullptr);
    if (i < 0)
        return defaultValue;
    QStringView v = lines[i].value;
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        v = v.sliced(1, v.size() - 2);
    if (v.size() > MaxValueLength)
        v = v.first(MaxValueLength);
    return v.toString();
}

std::optional<int> ProfileFile::parseInteger(QStringView text)
{
    QStringView t = trimBlanks(text);
    bool negative = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        negative = t.front() == u'-';
        t = t.sliced(1);
    }
    int base = 10;
    if (t.startsWith(u"0x") || t.startsWith(u"0X")) {
        base = 16;
        t = t.sliced(2);
    } else if (t.startsWith(u'$')) {
        base = 16;
        t = t.sliced(1);
    }
    if (t.isEmpty())
        return std::nullopt;
    quint64 magnitude = 0;
    for (QChar c : t) {
        const int d = c.unicode() < 128 ? QChar::fromLatin1(char(c.unicode())).digitValue() : -1;
        int digit = d;
        if (base == 16 && digit < 0) {
            const char16_t u = c.unicode();
            if (u >= u'a' && u <= u'f')
                digit = 10 + (u - u'a');
            else if (u >= u'A' && u <= u'F')
                digit = 10 + (u - u'A');
        }
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
    }
    if (base == 16) {
        // Hexadecimal spells the 32 bits: $FFFFFFFF is -1.
        const qint32 bits = qint32(quint32(magnitude));
        return negative ? qint32(0u - quint32(bits)) : bits;
    }
    if (negative) {
        if (magnitude > 0x80000000ull)
            return std::nullopt;
        return qint32(-qint64(magnitude));
    }
    if (magnitude > 0x7FFFFFFFull)
        return std::nullopt;
    return qint32(magnitude);
}

int ProfileFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    const QString text = readString(section, key, QString());
    return parseInteger(text).value_or(defaultValue);
}

bool ProfileFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool ProfileFile::canStore(QStringView value)
{
    // Kept bytes that would pair into a UTF-8 character survive only CP932.
    return !hasLineBreak(value) && (survives(value, true) || survives(value, false));
}

void ProfileFile::failWrite(const QString &reason) const
{
    throw PlatformError(QStringLiteral("%1 に書き込めません。\r\n%2").arg(displayFileName(QDir::toNativeSeparators(filePath)), reason));
}

namespace {

const QString unwritableText = QStringLiteral("セクション名、キー名または値に書き込めない文字が含まれています。");
const QString linesWouldChange = QStringLiteral("UTF-8 にすると読み方の変わる行があるため、この値は書き込めません。");

} // namespace

bool ProfileFile::linesSurviveUtf8() const
{
    if (linesUtf8 < 0) {
        linesUtf8 = 1;
        for (const Line &l : lines) {
            if (!survives(cp932::decode(l.bytes), true)) {
                linesUtf8 = 0;
                break;
            }
        }
    }
    return linesUtf8 == 1;
}

void ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (!canStore(section) || section.contains(u']') || section.isEmpty() || trimBlanks(section).size() != section.size()
        || !canStore(key) || key.contains(u'=') || trimBlanks(key).isEmpty() || !canStore(value)
        // A line that starts so reads as a comment or a section, not as the key.
        || trimBlanks(key).front() == u';' || trimBlanks(key).front() == u'[')
        failWrite(unwritableText);
    // A file that exists but cannot be read is never replaced by one key.
    if (!refresh())
        failWrite(systemErrorText(readError));
    // The file stays CP932 while everything fits; a text CP932 cannot hold
    // turns it into UTF-8 with the mark, every line carried over as the
    // text it reads as.
    const bool needsUtf8 = !(survives(section, false) && survives(key, false) && survives(quotedForWriting(value), false));
    const bool nextUtf8 = utf8 || heldUtf8 || needsUtf8;
    // A line that would read differently in UTF-8 (kept bytes that pair
    // into a character) is not changed by a write of another key.
    if (nextUtf8 && !utf8 && !linesSurviveUtf8())
        failWrite(linesWouldChange);
    if (!survives(section, nextUtf8) || !survives(key, nextUtf8) || !survives(quotedForWriting(value), nextUtf8))
        failWrite(unwritableText);

    const QString name = heldKey(section, key);
    if (const auto at = heldIndex.constFind(name); at != heldIndex.constEnd()) {
        held[*at].value = value;
    } else {
        heldIndex.insert(name, held.size());
        held.append({section, key, value});
    }
    heldUtf8 = heldUtf8 || needsUtf8;
    if (!holding)
        commitWrites();
}

void ProfileFile::beginWrites()
{
    holding = true;
}

void ProfileFile::commitWrites()
{
    holding = false;
    if (held.isEmpty())
        return;
    // Held or not, what failed is not tried again by a later write.
    struct Clear
    {
        ProfileFile &file;
        ~Clear()
        {
            file.held.clear();
            file.heldIndex.clear();
            file.heldUtf8 = false;
        }
    } clear{*this};
    writeHeld();
}

void ProfileFile::writeHeld()
{
    if (!refresh())
        failWrite(systemErrorText(readError));
    const bool u = utf8 || heldUtf8;
    if (u && !utf8 && !linesSurviveUtf8())
        failWrite(linesWouldChange);

    // Where each held write goes: over its key's line, after its section's
    // last key, or into a section added at the end, in the order written.
    buildIndex();
    QHash<qsizetype, qsizetype> over;               // line -> held write
    QHash<qsizetype, QList<qsizetype>> after;        // line -> held writes
    QList<QString> newSections;                      // folded, in order
    QHash<QString, QList<qsizetype>> newSectionKeys; // folded section -> held writes
    QHash<QString, QString> newSectionNames;         // folded -> as first written
    for (qsizetype h = 0; h < held.size(); ++h) {
        qsizetype insertAfter = -1;
        const qsizetype at = findKey(held[h].section, held[h].key, &insertAfter);
        if (at >= 0) {
            over.insert(at, h);
        } else if (insertAfter >= 0) {
            after[insertAfter].append(h);
        } else {
            const QString name = folded(held[h].section);
            if (!newSectionKeys.contains(name)) {
                newSections.append(name);
                newSectionNames.insert(name, held[h].section);
            }
            newSectionKeys[name].append(h);
        }
    }
    auto keyLine = [&](qsizetype h) {
        return parseLine(encodeText(held[h].key, u) + '=' + encodeText(quotedForWriting(held[h].value), u), crlf, u);
    };

    QList<Line> next;
    next.reserve(lines.size() + held.size() + 2 * newSections.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line line = lines[i];
        if (u && !utf8)
            line = parseLine(encodeText(cp932::decode(line.bytes), true), line.eol, true);
        if (const auto o = over.constFind(i); o != over.constEnd()) {
            // Keep the name as the file spells it, up to the blanks after '='.
            const QString text = decodeText(line.bytes, u);
            qsizetype p = text.indexOf(u'=') + 1;
            while (p < text.size() && isBlank(text[p]))
                ++p;
            line = parseLine(encodeText(QStringView(text).first(p), u) + encodeText(quotedForWriting(held[*o].value), u), crlf, u);
        }
        const auto a = after.constFind(i);
        const bool followed = a != after.constEnd() || (i == lines.size() - 1 && !newSections.isEmpty());
        if (followed && line.eol.isEmpty())
            line.eol = crlf;
        next.append(std::move(line));
        if (a != after.constEnd())
            for (const qsizetype h : *a)
                next.append(keyLine(h));
    }
    for (const QString &name : newSections) {
        next.append(parseLine('[' + encodeText(newSectionNames.value(name), u) + ']', crlf, u));
        for (const qsizetype h : newSectionKeys.value(name))
            next.append(keyLine(h));
    }

    QByteArray data;
    if (u)
        data += utf8Mark;
    for (const Line &l : next) {
        data += l.bytes;
        data += l.eol;
    }
    // As a document is saved: a new file renamed over the old one where
    // that keeps the file what it was, a kill at any moment recovered from;
    // its message names the file and the system's reason.
    try {
        writeDocumentFile(filePath, data);
    } catch (const PlatformError &) {
        loaded = false;
        throw;
    }
    lines = std::move(next);
    sections.clear();
    indexed = false;
    linesUtf8 = -1;
    utf8 = u;
    stamp = currentStamp();
    loaded = true;
    readError = 0;
}

void ProfileFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
