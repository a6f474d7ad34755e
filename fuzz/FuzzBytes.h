#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Reads a fuzz input as a sequence of choices. Past its end every choice is
// 0 and done() is true, so a target stops there.
class FuzzBytes
{
public:
    FuzzBytes(const std::uint8_t *data, std::size_t size) : p(data), end(data + size) {}

    bool done() const { return p >= end; }
    std::uint8_t byte() { return p < end ? *p++ : 0; }
    // A number from two bytes.
    quint32 number() { return quint32(byte()) | quint32(byte()) << 8; }
    // A number in 0..n-1 (0 when n is 0).
    quint32 below(quint32 n) { return n == 0 ? 0 : number() % n; }
    // Text from a short alphabet that meets every case of line breaks,
    // surrogates, escapes and double-width characters; length from the
    // input, at most `most` units.
    QString text(int most)
    {
        static const char16_t alphabet[] = {u'a', u' ', u'\r', u'\n', u'\t', u'あ', 0xD83D, 0xDE00,
                                            0xDC95, 0xDCE3, u'A', 0xFEFF, 0xE800, u'〜', 0x00, u'x'};
        QString s;
        for (int n = int(below(quint32(most) + 1)); n > 0 && !done(); --n)
            s += QChar(alphabet[byte() % std::size(alphabet)]);
        return s;
    }
    // The rest of the input.
    const std::uint8_t *rest() const { return p; }
    std::size_t restSize() const { return std::size_t(end - p); }

private:
    const std::uint8_t *p;
    const std::uint8_t *end;
};

// A property the target checks; on failure it says what differs and aborts,
// which libFuzzer keeps as a finding and the corpus replay reports.
inline void fuzzExpect(bool holds, const char *what, const QString &detail = QString())
{
    if (holds)
        return;
    QString shown;
    for (const QChar c : detail)
        shown += c.unicode() < 0x20 || c.isSurrogate() ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')) : QString(c);
    std::fprintf(stderr, "fuzz: %s %s\n", what, qPrintable(shown));
    std::abort();
}
