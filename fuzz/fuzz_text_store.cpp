// The text store and a layout of it against a plain string: after each
// replace, the text is the string and every table is that of a store
// freshly loaded with it and laid out.
#include "FuzzBytes.h"
#include "textview/TextLayout.h"
#include "document/TextStore.h"

namespace {

// Walks the string from the start, one position at a time. A "\r\n" pair is one position but two
// units, while a lone '\r' or '\n' is one of each. In "a\r\nb" position 2 steps over 1 unit, then
// 2, and gives index 3. A position past the end stops at s.size().
qsizetype indexOf(const QString &s, qsizetype p)
{
    qsizetype i = 0;
    for (qsizetype pos = 0; pos < p && i < s.size(); ++pos)
        i += (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ? 2 : 1;
    return i;
}

// a is the store that went through the edits, b the one loaded afresh. The counts are compared
// first because the loops below take their bounds from b and use the same indexes on a.
void compare(const TextStore &a, const TextLayout &layoutA, const TextStore &b, const TextLayout &layoutB, const QString &model)
{
    fuzzExpect(a.text() == model, "text");
    fuzzExpect(a.positions() == b.positions(), "positions");
    // Both stores could be wrong in the same way, so the count is also worked out from the string
    // alone: "a\r\nb" has 4 units and one pair, hence 3 positions.
    fuzzExpect(a.positions() == model.size() - model.count(QLatin1String("\r\n")), "positions of the string");
    fuzzExpect(a.lineCount() == b.lineCount(), "lineCount");
    fuzzExpect(layoutA.rowCount() == layoutB.rowCount(), "rowCount");
    for (qsizetype l = 0; l < b.lineCount(); ++l) {
        const QString at = QString::number(l);
        fuzzExpect(a.lineStart(l) == b.lineStart(l), "lineStart", at);
        fuzzExpect(a.lineText(l) == b.lineText(l), "lineText", at);
        fuzzExpect(a.lineBreak(l) == b.lineBreak(l), "lineBreak", at);
        fuzzExpect(layoutA.lineRows(l) == layoutB.lineRows(l), "lineRows", at);
        fuzzExpect(layoutA.firstRowOfLine(l) == layoutB.firstRowOfLine(l), "firstRowOfLine", at);
        for (qsizetype sub = 0; sub < layoutB.lineRows(l); ++sub)
            fuzzExpect(layoutA.rowStartColumn(l, sub) == layoutB.rowStartColumn(l, sub), "rowStartColumn", at);
    }
    for (qsizetype r = 0; r < layoutB.rowCount(); ++r) {
        const QString at = QString::number(r);
        qsizetype sa, sb;
        fuzzExpect(layoutA.lineOfRow(r, &sa) == layoutB.lineOfRow(r, &sb) && sa == sb, "lineOfRow", at);
        qsizetype la, fa, ta, ua, lb, fb, tb, ub;
        layoutA.rowSpan(r, &la, &fa, &ta, &ua);
        layoutB.rowSpan(r, &lb, &fb, &tb, &ub);
        fuzzExpect(la == lb && fa == fb && ta == tb && ua == ub, "rowSpan", at);
        fuzzExpect(layoutA.rowStartPosition(r) == layoutB.rowStartPosition(r), "rowStartPosition", at);
    }
    // The position after the last character is included, as a caret can stand there.
    for (qsizetype p = 0; p <= b.positions(); ++p) {
        const QString at = QString::number(p);
        fuzzExpect(a.lineOfPosition(p) == b.lineOfPosition(p), "lineOfPosition", at);
        qsizetype la, ca, sa, lb, cb, sb;
        fuzzExpect(layoutA.rowOfPosition(p, &la, &ca, &sa) == layoutB.rowOfPosition(p, &lb, &cb, &sb) && la == lb && ca == cb
                       && sa == sb,
                   "rowOfPosition", at);
        // Each of these checks builds the whole rest of the text, so only every fourth position
        // pays for one.
        if (p % 4 == 0)
            fuzzExpect(a.textRange(p, b.positions()) == model.mid(indexOf(model, p)), "textRange", at);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzBytes in(data, size);
    // The added 1 keeps the block size from ever being zero.
    const qsizetype blockUnits = 1 + qsizetype(in.below(40));
    // Screen lines of a fixed number of units (0: one per line).
    const int width = int(in.below(6));
    // Every line gets a first row at 0, even an empty one. With width 4, a line of 10 units starts
    // rows at 0, 4 and 8; one of 8 units only at 0 and 4, so no empty row follows a full one.
    const TextLayout::RowCounter rows = [width](QStringView line, std::vector<quint32> &starts) {
        starts.assign(1, 0);
        for (qsizetype c = width; width > 0 && c < line.size(); c += width)
            starts.push_back(quint32(c));
    };
    TextStore store(blockUnits);
    TextLayout layout(store);
    QString model = in.text(60);
    store.setText(model);
    layout.layOut(rows);
    for (int step = 0; step < 64 && !in.done(); ++step) {
        // A new block size is no edit: the layout is not told of it, and the comparison below
        // still expects the same lines, positions and rows.
        if (in.below(16) == 0) {
            store.setBlockUnits(1 + qsizetype(in.below(40)));
        } else {
            // Both ends stay inside the text, and at most 12 positions are replaced. With n = 5
            // and from = 3, min(2, 12) + 1 = 3 choices leave to between 3 and 5.
            const qsizetype n = store.positions();
            const qsizetype from = qsizetype(in.below(quint32(n + 1)));
            const qsizetype to = from + qsizetype(in.below(quint32(std::min<qsizetype>(n - from, 12) + 1)));
            const QString raw = in.text(6);
            const TextStore::Edit edit = store.replace(from, to, raw);
            // The layout has to take in the edit before anything is asked of it, since the store
            // has already changed.
            layout.update(edit, rows);
            // newEnd counts from the start of the edit, so from is added to get a position in the
            // store.
            const qsizetype end = from + edit.newEnd;
            fuzzExpect(end >= from && end <= store.positions(), "end of the new text");
            // Both indexes are taken before the string changes, because from and to are positions
            // in the old text. A '\n' put in after a lone '\r' joins it into one break, which
            // indexOf allows for at the next step.
            const qsizetype a = indexOf(model, from), b = indexOf(model, to);
            model.replace(a, b - a, raw);
        }
        TextStore fresh(store.blockUnits());
        TextLayout freshLayout(fresh);
        fresh.setText(model);
        freshLayout.layOut(rows);
        compare(store, layout, fresh, freshLayout, model);
    }
    return 0;
}
