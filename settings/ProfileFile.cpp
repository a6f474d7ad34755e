#include "settings/ProfileFile.h"

#include "document/CodePage.h"
#include "document/DocumentFile.h"
#include "platform/PlatformError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>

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
    if (::stat(QFile::encodeName(filePath).constData(), &st) != 0)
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
        return readable;
    loaded = true;
    stamp = now;
    lines.clear();
    readable = true;
    utf8 = false;
    if (!now.exists)
        return true;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        readable = false;
        return false;
    }
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        readable = false;
        return false;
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

qsizetype ProfileFile::findKey(const QString &section, const QString &key, qsizetype *insertAfter) const
{
    if (insertAfter)
        *insertAfter = -1;
    qsizetype i = 0;
    const qsizetype n = lines.size();
    for (; i < n; ++i) {
        const Line &l = lines[i];
        if (l.kind == Kind::Section && l.name.compare(section, Qt::CaseInsensitive) == 0)
            break;
    }
    if (i == n)
        return -1;
    qsizetype last = i; // the header, until a key line follows
    for (++i; i < n; ++i) {
        const Line &l = lines[i];
        if (l.kind == Kind::Section)
            break;
        if (l.kind == Kind::Key && l.name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
        if (l.kind == Kind::Key || l.kind == Kind::Other)
            last = i;
    }
    if (insertAfter)
        *insertAfter = last;
    return -1;
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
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

void ProfileFile::failWrite() const
{
    throw PlatformError(QStringLiteral("%1 に書き込めません").arg(filePath));
}

void ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (!canStore(section) || section.contains(u']') || section.isEmpty() || trimBlanks(section).size() != section.size()
        || !canStore(key) || key.contains(u'=') || trimBlanks(key).isEmpty() || !canStore(value)
        // A line that starts so reads as a comment or a section, not as the key.
        || trimBlanks(key).front() == u';' || trimBlanks(key).front() == u'[')
        failWrite();
    // A file that exists but cannot be read is never replaced by one key.
    if (!refresh())
        failWrite();
    const QFileInfo info(filePath);
    if (stamp.exists && !info.isWritable())
        failWrite();

    QList<Line> next = lines;
    // The file stays CP932 while everything fits; a text CP932 cannot hold
    // turns it into UTF-8 with the mark, every line carried over as the
    // text it reads as.
    bool nextUtf8 = utf8;
    if (!nextUtf8 && !(survives(section, false) && survives(key, false) && survives(quotedForWriting(value), false))) {
        nextUtf8 = true;
        for (Line &l : next) {
            // A line that would read differently in UTF-8 (kept bytes that
            // pair into a character) is not changed by a write of another key.
            const QString text = cp932::decode(l.bytes);
            if (!survives(text, true))
                failWrite();
            l = parseLine(encodeText(text, true), l.eol, true);
        }
    }
    const bool u = nextUtf8;
    if (!survives(section, u) || !survives(key, u) || !survives(quotedForWriting(value), u))
        failWrite();
    const QByteArray valueBytes = encodeText(quotedForWriting(value), u);
    qsizetype insertAfter = -1;
    const qsizetype at = findKey(section, key, &insertAfter);
    auto endLine = [&next](qsizetype i) {
        if (i >= 0 && i < next.size() && next[i].eol.isEmpty())
            next[i].eol = crlf;
    };
    if (at >= 0) {
        // Keep the name as the file spells it, up to the blanks after '='.
        const QString text = decodeText(next[at].bytes, u);
        qsizetype p = text.indexOf(u'=') + 1;
        while (p < text.size() && isBlank(text[p]))
            ++p;
        next[at] = parseLine(encodeText(QStringView(text).first(p), u) + valueBytes, crlf, u);
    } else if (insertAfter >= 0) {
        endLine(insertAfter);
        next.insert(insertAfter + 1, parseLine(encodeText(key, u) + '=' + valueBytes, crlf, u));
    } else {
        endLine(next.size() - 1);
        next.append(parseLine('[' + encodeText(section, u) + ']', crlf, u));
        next.append(parseLine(encodeText(key, u) + '=' + valueBytes, crlf, u));
    }

    QByteArray data;
    if (u)
        data += utf8Mark;
    for (const Line &l : next) {
        data += l.bytes;
        data += l.eol;
    }
    QSaveFile out(filePath);
    // Qt's commit() renames the new file into place even when flushing its
    // buffer failed (a full disk), so the flush is checked first; an
    // uncommitted QSaveFile removes its temporary file.
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.flush()
        || !out.commit()) {
        loaded = false;
        failWrite();
    }
    lines = std::move(next);
    utf8 = u;
    stamp = currentStamp();
    loaded = true;
    readable = true;
}

void ProfileFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
