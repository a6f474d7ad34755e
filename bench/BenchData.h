#pragma once

// Shared benchmark data: a deterministic CP932 document of 500,000 lines of
// mixed Japanese and ASCII text (about 50 MB), built once and cached.

#include "document/CodePage.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace benchdata {

constexpr int documentLines = 500000;

namespace detail {

// A small linear congruential generator: the same document on every run.
class Random
{
public:
    unsigned next(unsigned bound)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned(state >> 33) % bound;
    }

private:
    std::uint64_t state = 0x243F6A8885A308D3ULL;
};

inline void appendCode(QByteArray &out, unsigned code)
{
    if (code > 0xFF)
        out += char(code >> 8);
    out += char(code & 0xFF);
}

// A level-1 kanji: rows 0x89..0x97 are assigned in full.
inline unsigned kanji(Random &r)
{
    unsigned trail = 0x40 + r.next(188);
    if (trail >= 0x7F)
        ++trail;
    return (0x89 + r.next(15)) << 8 | trail;
}

inline void appendWord(QByteArray &out, Random &r)
{
    static const char *const ascii[] = {"the", "editor", "file", "Shift_JIS", "line", "text", "search",
                                        "replace", "mode", "Qt", "C++", "open", "save", "HEdit.Ini",
                                        "window", "0x8140", "2026", "OK", "value", "=", "->", "(x)"};
    static const unsigned punctuation[] = {0x8141, 0x8142, 0x8175, 0x8176, 0x8145, 0x815B, 0x8169,
                                           0x816A, 0x8148, 0x8149};
    switch (r.next(10)) {
    case 0:
    case 1:
    case 2: // kanji compound
        for (unsigned n = 1 + r.next(4); n; --n)
            appendCode(out, kanji(r));
        break;
    case 3:
    case 4: // hiragana
        for (unsigned n = 1 + r.next(5); n; --n)
            appendCode(out, 0x829F + r.next(0x53));
        break;
    case 5: // katakana
        for (unsigned n = 2 + r.next(5); n; --n) {
            unsigned code = 0x8340 + r.next(0x56);
            if (code >= 0x837F)
                ++code;
            appendCode(out, code);
        }
        break;
    case 6: // half-width katakana
        for (unsigned n = 2 + r.next(5); n; --n)
            out += char(0xA6 + r.next(0x38));
        break;
    case 7:
    case 8: // ASCII word with its space
        out += ascii[r.next(sizeof ascii / sizeof *ascii)];
        out += ' ';
        break;
    default:
        appendCode(out, punctuation[r.next(sizeof punctuation / sizeof *punctuation)]);
        break;
    }
}

} // namespace detail

// The document's bytes: lines of 50 to 150 bytes (about 100 on average),
// each ending in CR LF.
inline const QByteArray &cp932Document()
{
    static const QByteArray bytes = [] {
        detail::Random r;
        QByteArray out;
        out.reserve(qsizetype(documentLines) * 110);
        for (int line = 0; line < documentLines; ++line) {
            const qsizetype start = out.size();
            const qsizetype target = 50 + r.next(101);
            while (out.size() - start < target)
                detail::appendWord(out, r);
            out += "\r\n";
        }
        return out;
    }();
    return bytes;
}

// The same document as text.
inline const QString &documentText()
{
    static const QString text = cp932::decode(cp932Document());
    return text;
}

} // namespace benchdata
