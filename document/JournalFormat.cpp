/*
 * Turns journal data into checksummed records and replays such records to get the text back. Each
 * of the record functions fills a Writer with its fields and has record() frame the payload with
 * length, kind and checksum. read() takes the frames apart again, hands each payload to a Reader
 * and applies the result to a TextStore of its own. Nothing in a payload names its fields, so a
 * Writer sequence and the matching Reader sequence in read() must change together.
 */
#include "document/JournalFormat.h"

#include "document/FileSystem.h"
#include "document/TextStore.h"
#include "platform/PlatformError.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>


namespace journal {

namespace {

// header() writes eight of the nine bytes, without the terminating zero; with the version the
// header is 12 bytes long.
constexpr char Magic[] = "HEDITJNL";
// read() compares the whole header, so a journal with another number here gives back nothing.
constexpr quint32 Version = 1;
// A record longer than this is not one the writer made (a text of 2^31
// positions takes 4 GiB as UTF-16).
constexpr quint64 MaxPayload = quint64(1) << 33;

// These numbers are stored in the file, so a kind must keep its value; read() ends the journal at
// a kind it does not know.
enum class Kind : quint8 { Start = 1, Text = 2, Edit = 3, View = 4 };

// One entry per byte value, for the reflected form of CRC-32. The static is built once even when
// two threads come first together: the journal's worker and its owner both compute checksums.
const std::array<quint32, 256> &crcTable()
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

class Writer
{
public:
    void u8(quint8 v) { out.append(char(v)); }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    void i64(qint64 v)
    {
        char b[8];
        qToLittleEndian(v, b);
        out.append(b, 8);
    }
    void bytes(QByteArrayView v)
    {
        i64(v.size());
        out.append(v.data(), v.size());
    }
    // The count is in UTF-16 units, not bytes: "ab" becomes the 8-byte count 2 and then 4 bytes of
    // text.
    void units(QStringView v)
    {
        i64(v.size());
        const qsizetype at = out.size();
        out.resize(at + v.size() * 2);
        char *p = out.data() + at;
        for (QChar c : v) {
            qToLittleEndian(c.unicode(), p);
            p += 2;
        }
    }
    QByteArray out;
};

class Reader
{
public:
    explicit Reader(QByteArrayView data) : data(data) {}
    bool u8(quint8 &v)
    {
        if (!need(1))
            return false;
        v = quint8(data[at++]);
        return true;
    }
    bool i64(qint64 &v)
    {
        if (!need(8))
            return false;
        v = qFromLittleEndian<qint64>(data.data() + at);
        at += 8;
        return true;
    }
    bool u32(quint32 &v)
    {
        if (!need(4))
            return false;
        v = qFromLittleEndian<quint32>(data.data() + at);
        at += 4;
        return true;
    }
    bool bytes(QByteArray &v)
    {
        qint64 n = 0;
        if (!i64(n) || n < 0 || !need(n))
            return false;
        v = data.sliced(at, n).toByteArray();
        at += n;
        return true;
    }
    bool units(QString &v)
    {
        qint64 n = 0;
        // The upper limit keeps n * 2 from overflowing, and need() runs before the resize, so a
        // wrong count cannot ask for memory the payload does not back.
        if (!i64(n) || n < 0 || n > (qint64(1) << 40) || !need(n * 2))
            return false;
        v.resize(n);
        const char *p = data.data() + at;
        char16_t *u = reinterpret_cast<char16_t *>(v.data());
        for (qint64 i = 0; i < n; ++i, p += 2)
            u[i] = qFromLittleEndian<quint16>(p);
        at += n * 2;
        return true;
    }
    bool atEnd() const { return at == data.size(); }

private:
    // Compares with what is left instead of adding to at, which a huge n could overflow.
    bool need(qint64 n) const { return n >= 0 && n <= data.size() - at; }
    QByteArrayView data;
    qsizetype at = 0;
};

// The length counts the payload alone; the other 9 bytes are length (4), kind (1) and checksum
// (4). A view payload of 25 bytes makes a record of 34.
QByteArray record(Kind kind, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(payload.size() + 9);
    char b[4];
    qToLittleEndian(quint32(payload.size()), b);
    out.append(b, 4);
    out.append(char(kind));
    out.append(payload);
    // Chaining the two calls gives the checksum of kind and payload as one run, which is how
    // read() computes it.
    const quint32 crc = crc32(payload, crc32(QByteArrayView(out.constData() + 4, 1)));
    qToLittleEndian(crc, b);
    out.append(b, 4);
    return out;
}

} // namespace

quint32 crc32(QByteArrayView bytes, quint32 crc)
{
    const auto &table = crcTable();
    // Undoes the inversion of the last line, so an earlier result passed as crc continues where it
    // stopped; empty input returns crc unchanged.
    crc = ~crc;
    for (char c : bytes)
        crc = table[(crc ^ quint8(c)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray header()
{
    Writer w;
    w.out.append(Magic, 8);
    w.u32(Version);
    return w.out;
}

QByteArray startRecord(const Identity &identity, Base base, quint32 fileCrc, qint64 fileSize, qint64 timeMs)
{
    Writer w;
    w.bytes(identity.path);
    w.u8(quint8(identity.encoding));
    w.i64(identity.size);
    w.i64(identity.modifiedNs);
    w.u8(quint8(base));
    w.u32(fileCrc);
    w.i64(fileSize);
    w.i64(timeMs);
    return record(Kind::Start, w.out);
}

QByteArray textRecord(QStringView text)
{
    Writer w;
    w.units(text);
    return record(Kind::Text, w.out);
}

QByteArray editRecord(qint64 from, qint64 to, QStringView raw)
{
    Writer w;
    w.i64(from);
    w.i64(to);
    w.units(raw);
    return record(Kind::Edit, w.out);
}

QByteArray viewRecord(const View &view)
{
    Writer w;
    w.i64(view.anchor);
    w.i64(view.caret);
    w.u8(view.stripShown ? 1 : 0);
    w.i64(view.timeMs);
    return record(Kind::View, w.out);
}

std::optional<QByteArray> readBaseFile(const QByteArray &path)
{
    try {
        return readDocumentFile(decodeFileName(path));
    } catch (const PlatformError &) {
        return std::nullopt;
    }
}

Contents read(QByteArrayView bytes, const FileReader &readFile)
{
    Contents c;
    const QByteArray head = header();
    if (bytes.size() < head.size() || bytes.first(head.size()) != QByteArrayView(head))
        return c;
    qsizetype at = head.size();
    // The header counts as whole: a journal with no good record after it still reports 12 bytes
    // here, one with a bad header 0.
    c.wholeBytes = at;

    TextStore store;
    bool baseKnown = false;
    while (bytes.size() - at >= 9) {
        const quint32 length = qFromLittleEndian<quint32>(bytes.data() + at);
        if (quint64(length) > MaxPayload || qint64(length) + 9 > bytes.size() - at)
            break;
        const QByteArrayView kindAndPayload = bytes.sliced(at + 4, qsizetype(length) + 1);
        // With at = 12 and length = 25, the kind is at 16, the payload at 17 to 41, the checksum
        // at 42 and the next record at 46.
        const quint32 stored = qFromLittleEndian<quint32>(bytes.data() + at + 5 + length);
        if (crc32(kindAndPayload) != stored)
            break;
        const Kind kind = Kind(quint8(kindAndPayload[0]));
        Reader r(kindAndPayload.sliced(1));
        // Stays false for a second Start, for anything before the first one and for an unknown
        // kind, which all end the journal.
        bool fits = false;
        if (kind == Kind::Start && !c.started) {
            quint8 encoding = 0, base = 0;
            quint32 fileCrc = 0;
            qint64 fileSize = 0;
            fits = r.bytes(c.identity.path) && r.u8(encoding) && r.i64(c.identity.size)
                   && r.i64(c.identity.modifiedNs) && r.u8(base) && r.u32(fileCrc) && r.i64(fileSize)
                   && r.i64(c.view.timeMs) && r.atEnd() && encoding <= quint8(DocumentEncoding::Utf8Bom)
                   && base <= quint8(Base::Unknown);
            if (fits) {
                c.started = true;
                c.identity.encoding = DocumentEncoding(encoding);
                if (Base(base) == Base::Empty) {
                    store.setText(QString());
                    baseKnown = true;
                } else if (Base(base) == Base::File) {
                    const std::optional<QByteArray> file = readFile ? readFile(c.identity.path) : std::nullopt;
                    // Edit positions only make sense on the very bytes the journal began with, so
                    // both size and checksum must agree.
                    if (file && file->size() == fileSize && crc32(*file) == fileCrc) {
                        store.setText(decodeDocument(*file).text);
                        baseKnown = true;
                    } else {
                        c.baseMissing = true;
                    }
                }
            }
        } else if (kind == Kind::Text && c.started) {
            QString text;
            fits = r.units(text) && r.atEnd();
            if (fits) {
                // The whole text replaces whatever came before, so it also makes up for a missing
                // base and for edits skipped without one.
                store.setText(std::move(text));
                baseKnown = true;
                c.baseMissing = false;
                ++c.edits;
            }
        } else if (kind == Kind::Edit && c.started) {
            qint64 from = 0, to = 0;
            QString raw;
            fits = r.i64(from) && r.i64(to) && r.units(raw) && r.atEnd();
            // Without a base an edit is only checked for its form and passed over, not counted;
            // reading goes on because a later Text record may still give the text.
            if (fits && baseKnown) {
                // The range is checked against the text as the earlier records left it: with 5
                // positions, 5 to 5 appends, while 5 to 6 ends the journal.
                fits = from >= 0 && from <= to && to <= store.positions();
                if (fits) {
                    store.replace(from, to, raw);
                    ++c.edits;
                }
            }
        } else if (kind == Kind::View && c.started) {
            quint8 strip = 0;
            View v;
            fits = r.i64(v.anchor) && r.i64(v.caret) && r.u8(strip) && r.i64(v.timeMs) && r.atEnd() && strip <= 1;
            if (fits) {
                v.stripShown = strip == 1;
                c.view = v;
            }
        }
        // Leaves before at moves on, so wholeBytes excludes the record that did not fit, and an
        // adopting journal cuts it off before appending.
        if (!fits)
            break;
        at += qsizetype(length) + 9;
        c.wholeBytes = at;
    }
    c.restorable = c.started && baseKnown && c.edits > 0;
    if (baseKnown) {
        c.text = store.text();
        const qint64 n = store.positions();
        // The selection may come from before a later edit shortened the text: a caret at 12 in a
        // text of 10 positions becomes 10.
        c.view.anchor = std::clamp<qint64>(c.view.anchor, 0, n);
        c.view.caret = std::clamp<qint64>(c.view.caret, 0, n);
    }
    return c;
}

} // namespace journal
