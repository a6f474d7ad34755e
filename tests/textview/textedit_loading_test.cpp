// Loading a large text on several threads: the store's lines and screen
// lines, and the control's rows, are exactly those of a load on one thread.
#include "FixedCellEdit.h"
#include "textview/CharWidths.h"
#include "textview/TextEdit.h"
#include "textview/TextLayout.h"
#include "document/TextStore.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Screen lines every three units; the shared counter refuses lines holding
// a 'Z', which the store must then count on its own thread.
void everyThird(QStringView line, std::vector<quint32> &starts)
{
    starts.assign(1, 0);
    for (qsizetype i = 3; i < line.size(); i += 3)
        starts.push_back(quint32(i));
}

bool everyThirdShared(QStringView line, std::vector<quint32> &starts)
{
    if (line.contains(u'Z'))
        return false;
    everyThird(line, starts);
    return true;
}

// A store with one layout of it.
struct LaidOut
{
    TextStore store;
    TextLayout layout{store};
    explicit LaidOut(qsizetype blockUnits) : store(blockUnits) {}
};

// Where two stores and their layouts differ in text, lines or screen lines;
// empty when nowhere.
std::string storeDifference(const LaidOut &x, const LaidOut &y)
{
    const TextStore &a = x.store, &b = y.store;
    const TextLayout &la = x.layout, &lb = y.layout;
    std::ostringstream out;
    if (a.text() != b.text())
        return "text";
    if (a.positions() != b.positions() || a.lineCount() != b.lineCount() || la.rowCount() != lb.rowCount()) {
        out << "positions/lines/rows " << a.positions() << "/" << a.lineCount() << "/" << la.rowCount() << " vs "
            << b.positions() << "/" << b.lineCount() << "/" << lb.rowCount();
        return out.str();
    }
    for (qsizetype line = 0; line < a.lineCount(); ++line) {
        if (a.lineStart(line) != b.lineStart(line) || a.lineText(line) != b.lineText(line)
            || a.lineBreak(line) != b.lineBreak(line) || la.lineRows(line) != lb.lineRows(line)
            || la.firstRowOfLine(line) != lb.firstRowOfLine(line)) {
            out << "line " << line;
            return out.str();
        }
    }
    for (qsizetype row = 0; row < la.rowCount(); ++row)
        if (la.rowStartPosition(row) != lb.rowStartPosition(row)) {
            out << "row " << row;
            return out.str();
        }
    for (qsizetype p = 0; p <= a.positions(); ++p)
        if (a.lineOfPosition(p) != b.lineOfPosition(p) || la.rowOfPosition(p) != lb.rowOfPosition(p)) {
            out << "position " << p;
            return out.str();
        }
    return std::string();
}

std::vector<QString> storeTexts()
{
    std::vector<QString> texts = {
        QString(), u"a"_qs, u"\n"_qs, u"\r"_qs, u"\r\n"_qs, u"\n\n\n"_qs, u"\r\r\n\n\r"_qs,
        u"ab\r\ncd\nef\rgh"_qs, u"abcdefghijklmnopqrstuvwxyz"_qs, u"line one\r\nline two\r\n"_qs,
        u"Z\nabcZ\r\n\r\nZZZ"_qs,
    };
    // Breaks of every kind at every distance from where pieces are cut.
    const char16_t units[] = {u'a', u'b', u'Z', u'\r', u'\n', u'\n', u'あ', u' '};
    std::mt19937 rng(11);
    for (int n = 0; n < 40; ++n) {
        QString t;
        for (int len = int(rng() % 300); len > 0; --len)
            t += QChar(units[rng() % std::size(units)]);
        texts.push_back(t);
    }
    return texts;
}

using namespace Qt::Literals::StringLiterals;

TEST(LoadingOnThreads, theStoreCutsAndCountsAsOnOneThread)
{
    for (const QString &text : storeTexts()) {
        for (qsizetype blockUnits : {1, 4, 16, 65536}) {
            LaidOut single(blockUnits);
            single.store.setParallelUnits(qsizetype(1) << 40);
            single.store.setText(text, true);
            single.layout.layOut(everyThird, everyThirdShared);
            for (qsizetype parallelUnits : {1, 2, 3, 5, 8, 64}) {
                LaidOut shared(blockUnits);
                shared.store.setParallelUnits(parallelUnits);
                shared.store.setText(text, true);
                shared.layout.layOut(everyThird, everyThirdShared);
                const std::string diff = storeDifference(shared, single);
                ASSERT_EQ(diff, "") << "text of " << text.size() << " units, blocks of " << blockUnits
                                    << ", parallel from " << parallelUnits;
            }
        }
    }
}

TEST(LoadingOnThreads, countingAgainOnThreadsGivesTheSameScreenLines)
{
    const auto everyFifth = [](QStringView line, std::vector<quint32> &starts) {
        starts.assign(1, 0);
        for (qsizetype i = 5; i < line.size(); i += 5)
            starts.push_back(quint32(i));
    };
    const TextLayout::SharedRowCounter everyFifthShared = [&](QStringView line, std::vector<quint32> &starts) {
        if (line.contains(u'Z'))
            return false;
        everyFifth(line, starts);
        return true;
    };
    for (const QString &text : storeTexts()) {
        LaidOut single(8), shared(8);
        single.store.setText(text);
        single.layout.layOut(everyThird);
        shared.store.setParallelUnits(2);
        shared.store.setText(text, true);
        shared.layout.layOut(everyThird, everyThirdShared);
        single.layout.layOut(everyFifth);
        shared.layout.layOut(everyFifth, everyFifthShared);
        ASSERT_EQ(storeDifference(shared, single), "") << "text of " << text.size() << " units";
    }
}

TEST(LoadingOnThreads, wholePixelWrapsFindTheRowsOfTheExactOnes)
{
    // wrap() sums whole pixels where every advance is whole; wrapFrom() from
    // the line's start always sums doubles. Both must break every line
    // alike, for fonts with whole and with fractional advances, including
    // the tabs, marks, pairs and hanging blanks where a whole number might
    // be lost.
    const QString pieces[] = {u"abc def "_qs, u"かなカナ漢字を"_qs, u"ｶﾀｶﾅ"_qs, u"\t"_qs, u"x\ty"_qs, u"　全角"_qs,
                              QString(QChar(0xDC95)), QString(QChar(0x01)), QString(QChar(0xD800)) + u'x',
                              u"𠀋"_qs, u"wwww"_qs, u"ii"_qs, u"  "_qs, u"\t\t"_qs, u"."_qs};
    struct FontCase
    {
        const char *family;
        double points;
        int pixels; // used when points is 0
    };
    const FontCase fonts[] = {{"IPAGothic", 0, 16}, {"IPAGothic", 0, 13}, {"IPAGothic", 9.7, 0},
                              {"DejaVu Sans", 0, 15}, {"DejaVu Sans", 10.3, 0}, {"DejaVu Serif", 8.1, 0}};
    std::mt19937 rng(9);
    for (const FontCase &f : fonts) {
        QFont font(QString::fromLatin1(f.family));
        if (f.points > 0)
            font.setPointSizeF(f.points);
        else
            font.setPixelSize(f.pixels);
        CharWidths widths;
        widths.setFont(font);
        for (int n = 0; n < 300; ++n) {
            QString line;
            for (int k = int(rng() % 60); k > 0; --k)
                line += pieces[rng() % std::size(pieces)];
            for (const double width : {1.0, 7.0, 33.0, 80.0, 151.0, 400.0, 1000.0}) {
                std::vector<quint32> wrapped, exact{0}, extra;
                const qsizetype rows = widths.wrap(line, width, &wrapped);
                widths.wrapFrom([&](qsizetype from, qsizetype to) { return QStringView(line).mid(from, to - from); },
                                line.size(), width, 0, [](qsizetype) { return false; }, extra);
                exact.insert(exact.end(), extra.begin(), extra.end());
                ASSERT_EQ(wrapped, exact) << f.family << " " << f.points << "/" << f.pixels << ", width " << width
                                          << ", line " << n;
                ASSERT_EQ(rows, qsizetype(exact.size()));
                std::vector<quint32> shared;
                if (widths.wrapShared(line, width, shared)) {
                    ASSERT_EQ(shared, exact) << f.family << ", width " << width << ", line " << n;
                }
            }
        }
    }
}

// A text past the size from which the control loads on several threads,
// with what wrapping treats apart: tabs, blanks that hang, full-width and
// half-width characters, pairs, lone halves, escapes and control marks,
// breaks of every kind, and lines longer than a storage block.
QString largeText(bool withPairs)
{
    const QString pieces[] = {u"abc def "_qs, u"かなカナ漢字を"_qs, u"ｶﾀｶﾅ"_qs, u"\t"_qs, u"x\ty"_qs, u"　全角"_qs,
                              u"\r\n"_qs, u"\n"_qs, u"\r"_qs, u"\r\n\r\n"_qs, QString(QChar(0xDC95)),
                              QString(QChar(0x01)), QString(QChar(0xD800)) + u'x', u"wwwwwwwwwwwwwwww"_qs,
                              u"iiiiiiii"_qs, u"  "_qs};
    std::mt19937 rng(5);
    QString text;
    text.reserve(TextStore::DefaultParallelUnits + 300000);
    while (text.size() < TextStore::DefaultParallelUnits + 200000) {
        const unsigned r = rng() % 1000;
        if (r == 0)
            text += QString(70000 + int(rng() % 5000), u'm'); // longer than a block
        else if (r == 1 && withPairs && rng() % 20 == 0) // a pair needs the font: its block is counted here
            text += u"𠀋"_qs;
        else
            text += pieces[rng() % std::size(pieces)];
    }
    return text;
}

// Where two controls differ in their rows, lines or widest line.
std::string controlDifference(const TextEdit &a, const TextEdit &b)
{
    std::ostringstream out;
    if (a.textLength() != b.textLength() || a.lines().count() != b.lines().count()
        || a.screenLineCount() != b.screenLineCount()) {
        out << "length/lines/rows " << a.textLength() << "/" << a.lines().count() << "/" << a.screenLineCount()
            << " vs " << b.textLength() << "/" << b.lines().count() << "/" << b.screenLineCount();
        return out.str();
    }
    for (qsizetype row = 0; row <= a.screenLineCount(); ++row)
        if (a.lineIndex(row) != b.lineIndex(row) || a.lineLength(row) != b.lineLength(row)) {
            out << "row " << row << ": " << a.lineIndex(row) << "+" << a.lineLength(row) << " vs "
                << b.lineIndex(row) << "+" << b.lineLength(row);
            return out.str();
        }
    if (a.horizontalScrollBar()->maximum() != b.horizontalScrollBar()->maximum())
        return "widest line";
    return std::string();
}

struct LayoutCase
{
    const char *family;
    double points;
    int columns; // 0: wrap off
};

TEST(LoadingOnThreads, aLargeTextIsWrappedAsOnOneThread)
{
    const LayoutCase cases[] = {{"IPAGothic", 12, 13}, {"IPAGothic", 12, 80}, {"IPAGothic", 12, 0},
                                {"DejaVu Sans", 10.3, 40}, {"DejaVu Serif", 8.7, 7}, {"DejaVu Sans", 10.3, 0}};
    for (const bool withPairs : {false, true}) {
        const QString text = largeText(withPairs);
        for (const LayoutCase &c : cases) {
            QFont font(QString::fromLatin1(c.family));
            font.setPointSizeF(c.points);
            auto layOut = [&](FixedCellEdit &e) {
                e.edit.setFont(font);
                e.edit.setWordWrap(c.columns > 0);
                if (c.columns > 0)
                    e.wrapAt(c.columns);
            };
            FixedCellEdit threads, one;
            layOut(threads);
            layOut(one);
            threads.edit.setText(text);
            one.edit.setText(text);
            // Cut and counted again on this thread alone.
            one.edit.setStorageBlockUnits(TextStore::DefaultBlockUnits);
            ASSERT_EQ(controlDifference(threads.edit, one.edit), "")
                << c.family << " " << c.points << " pt, " << c.columns << " columns, pairs " << withPairs;
        }
    }
}

TEST(LoadingOnThreads, aNewFontOrWidthOverALargeTextWrapsAsOnOneThread)
{
    const QString text = largeText(false);
    FixedCellEdit threads(30), one(30);
    threads.edit.setText(text);
    // A new width: counted again on several threads.
    threads.wrapAt(17);
    one.wrapAt(17);
    one.edit.setText(text);
    one.edit.setStorageBlockUnits(TextStore::DefaultBlockUnits);
    ASSERT_EQ(controlDifference(threads.edit, one.edit), "");
    // A new font: no character of it is measured yet.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9.4);
    threads.edit.setFont(font);
    one.edit.setFont(font);
    one.edit.setStorageBlockUnits(TextStore::DefaultBlockUnits);
    ASSERT_EQ(controlDifference(threads.edit, one.edit), "");
}

} // namespace
