// The text store against a plain string: after each replace, the text is the
// string and every table is that of a store freshly loaded with it.
#include "FuzzBytes.h"
#include "document/TextStore.h"

namespace {

qsizetype indexOf(const QString &s, qsizetype p)
{
    qsizetype i = 0;
    for (qsizetype pos = 0; pos < p && i < s.size(); ++pos)
        i += (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ? 2 : 1;
    return i;
}

void compare(const TextStore &a, const TextStore &b, const QString &model)
{
    fuzzExpect(a.text() == model, "text");
    fuzzExpect(a.positions() == b.positions(), "positions");
    fuzzExpect(a.positions() == model.size() - model.count(QLatin1String("\r\n")), "positions of the string");
    fuzzExpect(a.lineCount() == b.lineCount(), "lineCount");
    fuzzExpect(a.rowCount() == b.rowCount(), "rowCount");
    for (qsizetype l = 0; l < b.lineCount(); ++l) {
        const QString at = QString::number(l);
        fuzzExpect(a.lineStart(l) == b.lineStart(l), "lineStart", at);
        fuzzExpect(a.lineText(l) == b.lineText(l), "lineText", at);
        fuzzExpect(a.lineBreak(l) == b.lineBreak(l), "lineBreak", at);
        fuzzExpect(a.lineRows(l) == b.lineRows(l), "lineRows", at);
        fuzzExpect(a.firstRowOfLine(l) == b.firstRowOfLine(l), "firstRowOfLine", at);
        for (qsizetype sub = 0; sub < b.lineRows(l); ++sub)
            fuzzExpect(a.rowStartColumn(l, sub) == b.rowStartColumn(l, sub), "rowStartColumn", at);
    }
    for (qsizetype r = 0; r < b.rowCount(); ++r) {
        const QString at = QString::number(r);
        qsizetype sa, sb;
        fuzzExpect(a.lineOfRow(r, &sa) == b.lineOfRow(r, &sb) && sa == sb, "lineOfRow", at);
        qsizetype la, fa, ta, ua, lb, fb, tb, ub;
        a.rowSpan(r, &la, &fa, &ta, &ua);
        b.rowSpan(r, &lb, &fb, &tb, &ub);
        fuzzExpect(la == lb && fa == fb && ta == tb && ua == ub, "rowSpan", at);
        fuzzExpect(a.rowStartPosition(r) == b.rowStartPosition(r), "rowStartPosition", at);
    }
    for (qsizetype p = 0; p <= b.positions(); ++p) {
        const QString at = QString::number(p);
        fuzzExpect(a.lineOfPosition(p) == b.lineOfPosition(p), "lineOfPosition", at);
        qsizetype la, ca, sa, lb, cb, sb;
        fuzzExpect(a.rowOfPosition(p, &la, &ca, &sa) == b.rowOfPosition(p, &lb, &cb, &sb) && la == lb && ca == cb
                       && sa == sb,
                   "rowOfPosition", at);
        if (p % 4 == 0)
            fuzzExpect(a.textRange(p, b.positions()) == model.mid(indexOf(model, p)), "textRange", at);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzBytes in(data, size);
    const qsizetype blockUnits = 1 + qsizetype(in.below(40));
    // Screen lines of a fixed number of units (0: one per line).
    const int width = int(in.below(6));
    const TextStore::RowCounter rows = [width](QStringView line, std::vector<quint32> &starts) {
        starts.assign(1, 0);
        for (qsizetype c = width; width > 0 && c < line.size(); c += width)
            starts.push_back(quint32(c));
    };
    TextStore store(blockUnits);
    QString model = in.text(60);
    store.setText(model, rows);
    for (int step = 0; step < 64 && !in.done(); ++step) {
        if (in.below(16) == 0) {
            store.setBlockUnits(1 + qsizetype(in.below(40)), rows);
        } else {
            const qsizetype n = store.positions();
            const qsizetype from = qsizetype(in.below(quint32(n + 1)));
            const qsizetype to = from + qsizetype(in.below(quint32(std::min<qsizetype>(n - from, 12) + 1)));
            const QString raw = in.text(6);
            const qsizetype end = from + store.replace(from, to, raw, rows);
            fuzzExpect(end >= from && end <= store.positions(), "end of the new text");
            const qsizetype a = indexOf(model, from), b = indexOf(model, to);
            model.replace(a, b - a, raw);
        }
        TextStore fresh(store.blockUnits());
        fresh.setText(model, rows);
        compare(store, fresh, model);
    }
    return 0;
}
