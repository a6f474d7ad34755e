#include "textview/TextEdit.h"

#include "platform/Clipboard.h"
#include "document/CodePage.h"
#include "platform/FreedMemory.h"
#include "platform/MessageBox.h"
#include "textview/CharWidths.h"
#include "document/Document.h"
#include "textview/TextEditAccessible.h"
#include "textview/TextLayout.h"
#include "document/TextStore.h"

#include <QAccessible>
#include <QApplication>
#include <QResizeEvent>
#include <QBasicTimer>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCharFormat>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

namespace {

enum UndoKind { UndoTyping, UndoOther };

// Character classes for word movement and double-click selection.
int charClass(QChar c)
{
    const char16_t u = c.unicode();
    if (u == u' ' || u == u'\t' || u == 0x3000)
        return 0;
    if (u < 0x80)
        return (c.isLetterOrNumber() || u == u'_') ? 1 : 2;
    if (u >= 0x3041 && u <= 0x309F)
        return 3; // hiragana
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0xFF66 && u <= 0xFF9F))
        return 4; // katakana, the prolonged sound mark, half-width kana
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u == 0x3005)
        return 5; // kanji
    if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A))
        return 6; // full-width letters and digits
    if (c.isLetterOrNumber())
        return 7;
    return 8;
}

QColor toColor(const QColor &c, const QColor &fallback) { return c.isValid() ? c : fallback; }

} // namespace

struct TextEdit::Impl
{
    explicit Impl(TextEdit *owner)
        : q(owner), doc(std::make_shared<Document>()), layout(std::make_unique<TextLayout>(doc->text()))
    {
    }

    TextEdit *q;
    // The document shown, perhaps shared with other views, and this view's
    // own screen lines of it.
    std::shared_ptr<Document> doc;
    std::unique_ptr<TextLayout> layout;
    QMetaObject::Connection docConnection;
    const TextStore &store() const { return doc->text(); }
    // An edit made through this view is under way: the view places its
    // caret itself when it is done.
    bool editing = false;
    qsizetype ownEditEnd = 0;
    CharWidths widths;

    qsizetype anchor = 0;
    qsizetype caret = 0;
    bool caretAtRowEnd = false; // caret at a wrap point shown at the end of the upper row
    double goalX = -1;

    qsizetype maxLength = 0;
    bool wrap = false;
    bool rectSet = false;
    int rl = 1, rt = 0, rr = 0, rb = 0;

    QColor text, back;
    ImeColors ime;
    ScrollBars bars = ScrollBars::Both;

    qsizetype firstRow = 0;
    int hOffset = 0;
    bool overwrite = false;
    bool hideSel = false;
    bool readOnly = false;
    QMenu *menu = nullptr;
    int updateLock = 0;

    QString preedit;
    QList<QInputMethodEvent::Attribute> preeditAttrs;
    int preeditCursor = 0;

    QBasicTimer blink;
    bool caretOn = true;
    QBasicTimer dragTimer;
    bool dragging = false;
    QPoint dragPos;
    int wheelAccum = 0;

    double maxLineWidth = 0;
    int lineH = 16;
    double ascent = 12;

    // ---- layout -------------------------------------------------------
    QRect rect() const
    {
        const QWidget *vp = q->viewport();
        if (rectSet)
            return QRect(QPoint(rl, rt), QPoint(rr - 1, rb - 1));
        return QRect(QPoint(1, 0), QPoint(vp->width() - 1, vp->height() - 1));
    }
    double wrapWidth() const
    {
        if (!wrap)
            return 0;
        const QRect r = rect();
        return std::max(1, r.width());
    }
    TextLayout::RowCounter counter()
    {
        const double w = wrapWidth();
        if (w > 0)
            return [this, w](QStringView l, std::vector<quint32> &starts) { widths.wrap(l, w, &starts); };
        return [this](QStringView l, std::vector<quint32> &starts) {
            maxLineWidth = std::max(maxLineWidth, widths.width(l));
            starts.assign(1, 0);
        };
    }
    // For a large text: the counter that lets loading and re-laying out
    // count on several threads, once the characters of the texts are
    // measured here (only this thread may use the font). Empty for small
    // texts, which gain nothing from it.
    std::atomic<double> sharedWidest{0};
    TextLayout::SharedRowCounter sharedCounter(const std::vector<QStringView> &texts)
    {
        qsizetype units = 0;
        for (QStringView t : texts)
            units += t.size();
        if (units < TextStore::DefaultParallelUnits)
            return {};
        widths.measureUsed(texts);
        const double w = wrapWidth();
        if (w > 0)
            return [this, w](QStringView l, std::vector<quint32> &starts) { return widths.wrapShared(l, w, starts); };
        sharedWidest = 0;
        return [this](QStringView l, std::vector<quint32> &starts) {
            double x;
            if (!widths.widthShared(l, x))
                return false;
            starts.assign(1, 0);
            double widest = sharedWidest.load(std::memory_order_relaxed);
            while (x > widest && !sharedWidest.compare_exchange_weak(widest, x, std::memory_order_relaxed)) {
            }
            return true;
        };
    }
    // Whatever width the shared counter found joins the widest line.
    void takeSharedWidest()
    {
        maxLineWidth = std::max(maxLineWidth, sharedWidest.exchange(0));
    }
    std::vector<QStringView> storedTexts() const
    {
        std::vector<QStringView> texts;
        for (qsizetype line = 0, next = 0; line < store().lineCount(); line = next)
            texts.push_back(store().rawLinesFrom(line, &next));
        return texts;
    }
    // Wraps a line again from one of its screen-line starts after an edit
    // inside it (see TextLayout::update). Without wrapping, the line stays
    // one screen line and only its width is needed: summed from the last
    // position kept along it before the edit.
    TextLayout::RowResumer resumer(qsizetype editedLine)
    {
        const double w = wrapWidth();
        if (w > 0)
            return [this, w](const TextLayout::LineSlice &text, qsizetype length, qsizetype from,
                             const std::function<bool(qsizetype)> &agrees, std::vector<quint32> &starts) {
                widths.wrapFrom(text, length, w, from, agrees, starts);
            };
        return [this, editedLine](const TextLayout::LineSlice &text, qsizetype length, qsizetype,
                                  const std::function<bool(qsizetype)> &, std::vector<quint32> &starts) {
            starts.clear();
            double x = 0;
            qsizetype i = 0;
            const qsizetype kept = (qsizetype(rowX.x.size()) - 1) * xStep;
            if (rowX.line == editedLine && rowX.from == 0 && !rowX.x.empty() && kept <= length) {
                i = kept;
                x = rowX.x.back();
            }
            x = sumAdvances(text, 0, length, i, length, x);
            maxLineWidth = std::max(maxLineWidth, x);
        };
    }
    // x after the characters [i, end) of a row [rowFrom, rowTo) of a line,
    // from x at i: read a window at a time, each with the unit before it
    // and after it, so that a pair's halves and tabs count as in one view
    // of the whole row.
    double sumAdvances(const TextLayout::LineSlice &text, qsizetype rowFrom, qsizetype rowTo, qsizetype i,
                       qsizetype end, double x) const
    {
        constexpr qsizetype window = 65536;
        while (i < end) {
            const qsizetype stop = std::min(end, i + window);
            const qsizetype lo = i > rowFrom ? i - 1 : rowFrom;
            const QStringView piece = text(lo, std::min(rowTo, stop + 1));
            for (; i < stop; ++i)
                x += widths.advance(piece, i - lo, x);
        }
        return x;
    }
    TextLayout::LineSlice sliceOf(qsizetype line) const
    {
        return [this, line](qsizetype from, qsizetype to) { return store().lineSlice(line, from, to); };
    }
    // After a change of the width, the font or the wrap: a text larger than
    // a slice gets the rows around the view wrapped at once and the rest a
    // slice at a time from the event loop (wrapSlice); the top of the view
    // stays where it was in the text.
    void relayout()
    {
        const qsizetype topPos = rowStartPosition(firstRow);
        maxLineWidth = 0;
        forgetRowPositions();
        if (store().positions() <= wrapSliceUnits) {
            layOutAll();
        } else {
            layout->restyle(!wrap);
            wrapAround(topPos);
            startWrapSlices();
        }
        firstRow = rowOfPosition(topPos);
        refresh();
    }
    // Units wrapped again per turn of the event loop after a restyle; a
    // slice counts on several threads, a few milliseconds of work.
    static constexpr qsizetype DefaultWrapSliceUnits = qsizetype(1) << 22;
    // How far past an edit a long line is wrapped again at once (a few
    // screens of rows at the least).
    static constexpr qsizetype TailUnits = 65536;
    qsizetype wrapSliceUnits = DefaultWrapSliceUnits;
    QBasicTimer wrapTimer;
    // The slices begin a moment after the view has shown its new rows (a
    // slice waiting in the event loop beside the paint could come first and
    // delay it, and the picture reaches the screen meanwhile); a view that
    // is not painted begins them a little later.
    bool slicesAfterPaint = false;
    void startWrapSlices()
    {
        slicesAfterPaint = true;
        wrapTimer.start(50, q);
    }
    void viewPainted()
    {
        if (slicesAfterPaint) {
            slicesAfterPaint = false;
            if (!layout->settled())
                wrapTimer.start(2, q);
        }
    }
    TextLayout::SharedCounting sharedCounting()
    {
        return [this](const std::vector<QStringView> &texts) { return sharedCounter(texts); };
    }
    // Wraps at once the waiting rows around position p (a screenful before
    // its row and two after it), keeping the position at the view's top
    // there. True where any rows changed.
    bool wrapAround(qsizetype p)
    {
        if (layout->settled())
            return false;
        const qsizetype topPos = rowStartPosition(firstRow);
        const qsizetype screen = visibleRows();
        bool wrapped = false;
        // Wrapping changes the rows: the rows around p are found again
        // until all of them are wrapped.
        for (int round = 0; round < 4; ++round) {
            const qsizetype row = rowOfPosition(p);
            const qsizetype first = layout->lineOfRow(std::max<qsizetype>(0, row - screen), nullptr);
            const qsizetype last = layout->lineOfRow(row + 2 * screen, nullptr);
            bool any = layout->wrapLines(first, last, counter(), sharedCounting());
            any = layout->wrapTailTo(row + 2 * screen, resumer(-1)) || any;
            if (!any)
                break;
            wrapped = true;
        }
        if (wrapped) {
            takeSharedWidest();
            firstRow = rowOfPosition(topPos);
        }
        return wrapped;
    }
    bool wrapView() { return wrapAround(rowStartPosition(firstRow)); }
    // One slice of the wrap after a restyle, the rows nearest the view
    // first. The rows in view were wrapped first, so only their numbers and
    // the bars' ranges change: nothing is repainted.
    void wrapSlice()
    {
        slicesAfterPaint = false;
        wrapTimer.start(0, q);
        const qsizetype shownFirst = firstRow;
        bool viewChanged = false, rowsRenumbered = false;
        if (!layout->settled()) {
            // Only a change of the selection's rows is told of (mostly a
            // long line's tail changes only rows after them).
            const qsizetype startRow = rowOfPosition(selStart()), caretRowBefore = rowOfPosition(caret);
            viewChanged = wrapView();
            const qsizetype topPos = rowStartPosition(firstRow);
            layout->wrapWaiting(store().lineOfPosition(topPos), wrapSliceUnits, counter(), sharedCounting(),
                                resumer(-1));
            takeSharedWidest();
            firstRow = rowOfPosition(topPos);
            rowsRenumbered = viewChanged || rowOfPosition(selStart()) != startRow
                             || rowOfPosition(caret) != caretRowBefore;
        }
        if (layout->settled())
            wrapTimer.stop();
        // The bars' ranges follow; the picture stays where the rows shown did.
        if (!viewChanged && paintedFirstRow == shownFirst && paintedFirstRow >= 0) {
            paintedFirstRow = firstRow;
            damageKnown = true;
            damageFrom = damageTo = 0;
        }
        refresh();
        if (rowsRenumbered)
            emit q->screenLinesRenumbered();
    }
    // Lays out every line again; a large document on several threads, as
    // a load does.
    void layOutAll()
    {
        const TextLayout::SharedRowCounter shared =
            store().positions() >= TextStore::DefaultParallelUnits ? sharedCounter(storedTexts()) : nullptr;
        layout->layOut(counter(), shared);
        takeSharedWidest();
    }
    // After every change of the document, through whichever view.
    void documentChanged(const TextStore::Edit &edit)
    {
        if (edit.wholeText)
            forgetRowPictures();
        else
            forgetRowPicturesFrom(edit.from);
        if (edit.wholeText) {
            preedit.clear();
            maxLineWidth = 0;
            forgetRowPositions();
            layOutAll();
            anchor = caret = 0;
            caretAtRowEnd = false;
            goalX = -1;
            firstRow = 0;
            hOffset = 0;
            ownEditEnd = 0;
            if (!editing)
                refresh();
            return;
        }
        keepRowPositionsAfter(edit);
        // The rows from the first one the edit touched: within one line's
        // text, from the edit's row (or the one before, where the edit's row
        // now starts elsewhere: a wrap moved back) to the line's last row
        // while the line keeps its row count, else to the bottom.
        const qsizetype lineFirstRow = layout->firstRowOfLine(edit.firstLine);
        qsizetype editSub = 0;
        const qsizetype editRow = edit.inLine ? rowOfPosition(edit.from, nullptr, nullptr, &editSub) : lineFirstRow;
        const qsizetype editRowStart = edit.inLine ? layout->rowStartColumn(edit.firstLine, editSub) : 0;
        const qsizetype rowsBefore = edit.inLine ? layout->lineRows(edit.firstLine) : -1;
        // Wrapped, an edit that moves every later row of a long line wraps
        // the rows after it only so far; the rest waits for the slices.
        layout->update(edit, counter(), resumer(edit.firstLine), wrap ? std::min(wrapSliceUnits, TailUnits) : 0);
        if (!layout->settled() && !wrapTimer.isActive())
            startWrapSlices();
        if (editing) {
            ownEditEnd = edit.from + edit.inserted;
            const qsizetype rowsAfter = edit.inLine ? layout->lineRows(edit.firstLine) : -2;
            const bool rowMoved = editSub > 0 && (editSub >= rowsAfter
                                                  || layout->rowStartColumn(edit.firstLine, editSub) != editRowStart);
            damageRows(rowMoved ? editRow - 1 : editRow,
                       rowsAfter == rowsBefore ? lineFirstRow + rowsAfter : std::numeric_limits<qsizetype>::max());
            return;
        }
        damageKnown = false;
        // Through another view: this view's selection moves with the text.
        const auto moved = [&edit](qsizetype p) {
            if (p <= edit.from)
                return p;
            if (p >= edit.from + edit.removed)
                return p + edit.inserted - edit.removed;
            return edit.from + edit.inserted;
        };
        anchor = characterStart(moved(anchor));
        caret = characterStart(moved(caret));
        caretAtRowEnd = false;
        goalX = -1;
        refresh();
    }
    int fontPixels = 12; // QFontInfo's pixel size of the font, asked at every caret check
    void fontChanged()
    {
        fontPixels = QFontInfo(q->font()).pixelSize();
        widths.setFont(q->font());
        const QFontMetricsF fm(widths.font());
        ascent = fm.ascent();
        lineH = std::max(1, int(std::ceil(fm.ascent()) + std::ceil(fm.descent())));
        relayout();
    }

    // ---- rows ------------------------------------------------------------
    qsizetype totalRows() const { return layout->rowCount(); }
    bool trailingEmpty() const
    {
        return store().lineLength(store().lineCount() - 1) == 0;
    }
    // Row of a position (a position at a wrap point belongs to the lower row).
    qsizetype rowOfPosition(qsizetype p, qsizetype *lineOut = nullptr, qsizetype *colOut = nullptr,
                            qsizetype *subOut = nullptr) const
    {
        return layout->rowOfPosition(p, lineOut, colOut, subOut);
    }
    // Line, first column and end column (exclusive) of a row.
    void rowSpan(qsizetype row, qsizetype *line, qsizetype *from, qsizetype *to, qsizetype *sub = nullptr) const
    {
        layout->rowSpan(row, line, from, to, sub);
    }
    qsizetype rowStartPosition(qsizetype row) const { return layout->rowStartPosition(row); }
    bool isLastRowOfLine(qsizetype line, qsizetype sub) const { return sub + 1 >= layout->lineRows(line); }

    // Row the caret is shown on (wrap-point affinity) and its column.
    qsizetype caretRow(qsizetype *lineOut, qsizetype *colOut) const
    {
        qsizetype line, col, sub;
        qsizetype row = rowOfPosition(caret, &line, &col, &sub);
        if (caretAtRowEnd && sub > 0 && col == layout->rowStartColumn(line, sub))
            --row;
        *lineOut = line;
        *colOut = col;
        return row;
    }

    // Positions along a long row: x at every xStep-th character from the
    // row's start, summed exactly as the layout sums them and filled as far
    // as a query needs. Painting, the caret and hit-testing then cost what
    // is near them, not the length of the row (a line of millions of
    // characters with wrapping off). An edit keeps the entries before it.
    static constexpr qsizetype xStep = 1024;
    struct RowPositions
    {
        qsizetype line = -1, from = -1;
        std::vector<double> x; // x[k]: at index k * xStep of the row
    };
    mutable RowPositions rowX;
    void forgetRowPositions() { rowX = RowPositions(); }
    // After an edit of the document: only one inside the row's own line's
    // text keeps the entries before it.
    void keepRowPositionsAfter(const TextStore::Edit &edit)
    {
        if (rowX.line < 0)
            return;
        if (!edit.inLine || edit.firstLine != rowX.line) {
            forgetRowPositions();
            return;
        }
        const qsizetype col = edit.column;
        const qsizetype keep = col < rowX.from ? 0 : (col - rowX.from) / xStep + 1;
        if (keep == 0)
            forgetRowPositions();
        else if (qsizetype(rowX.x.size()) > keep)
            rowX.x.resize(size_t(keep));
    }
    // The entries of the row of `line` from `from`, filled up to index n
    // (relative to from) or until they pass `limit`.
    const std::vector<double> &rowPositions(qsizetype line, qsizetype from, qsizetype n, double limit) const
    {
        if (rowX.line != line || rowX.from != from) {
            rowX.line = line;
            rowX.from = from;
            rowX.x.assign(1, 0.0);
        }
        const qsizetype length = store().lineLength(line);
        n = std::min(n, length - from);
        const TextLayout::LineSlice text = sliceOf(line);
        while (qsizetype(rowX.x.size()) * xStep <= n && rowX.x.back() < limit) {
            const qsizetype k = qsizetype(rowX.x.size()) - 1;
            rowX.x.push_back(sumAdvances(text, from, length, from + k * xStep, from + (k + 1) * xStep,
                                         rowX.x.back()));
        }
        return rowX.x;
    }
    // Long rows only: short ones are summed directly.
    static bool isLongRow(qsizetype n) { return n >= 4 * xStep; }

    double xOf(qsizetype line, qsizetype from, qsizetype col) const
    {
        const qsizetype length = store().lineLength(line);
        const qsizetype n = std::min(col - from, length - from);
        double x = 0;
        qsizetype i = 0;
        if (isLongRow(n)) {
            const std::vector<double> &xs = rowPositions(line, from, n, INFINITY);
            i = std::min<qsizetype>(n / xStep, qsizetype(xs.size()) - 1);
            x = xs[size_t(i)];
            i *= xStep;
        }
        return sumAdvances(sliceOf(line), from, length, from + i, from + n, x);
    }
    // Index (relative to from) of the last entry of the row's positions at
    // or before index stop whose x lies below limit, with that x; 0 for a
    // short row.
    qsizetype nearestBefore(qsizetype line, qsizetype from, qsizetype stop, double limit, double *x) const
    {
        *x = 0;
        if (!isLongRow(stop))
            return 0;
        const std::vector<double> &xs = rowPositions(line, from, stop, limit);
        qsizetype k = std::min<qsizetype>(stop / xStep, qsizetype(xs.size()) - 1);
        while (k > 0 && !(xs[size_t(k)] < limit))
            --k;
        *x = xs[size_t(k)];
        return k * xStep;
    }
    // Column nearest to x on a row.
    qsizetype colAt(qsizetype line, qsizetype from, qsizetype to, double x) const
    {
        const qsizetype n = to - from;
        double cx = 0;
        // Every character before the entry ends at or before x: none of
        // them is nearer.
        qsizetype i = nearestBefore(line, from, n, std::nextafter(x, INFINITY), &cx);
        // The row is read a window at a time (with the unit before and
        // after each), as far as the column lies.
        constexpr qsizetype window = 4096;
        while (i < n) {
            const qsizetype stop = std::min(n, i + window);
            const qsizetype lo = i > 0 ? i - 1 : 0;
            const QStringView piece = store().lineSlice(line, from + lo, from + std::min(n, stop + 1));
            for (; i < stop; ++i) {
                const double w = widths.advance(piece, i - lo, cx);
                if (piece[i - lo].isLowSurrogate() && i > 0 && piece[i - lo - 1].isHighSurrogate())
                    continue;
                if (x < cx + w / 2)
                    return from + i;
                cx += w;
            }
        }
        return to;
    }

    int visibleRows() const
    {
        const QRect r = rect();
        const int bottom = std::min(r.bottom() + 1, q->viewport()->height());
        return std::max(1, (bottom - r.top()) / lineH);
    }
    double contentRight() const
    {
        const QRect r = rect();
        if (wrap)
            return r.right() + 1;
        return std::max<double>(r.right() + 1, r.left() + maxLineWidth + widths.cell());
    }
    QPoint caretPoint() const
    {
        CaretPlace &c = caretPlace();
        if (!c.atKnown) {
            c.at = caretPointAt(c.row, c.line, c.col);
            c.atFirstRow = firstRow;
            c.atHOffset = hOffset;
            c.atKnown = true;
        }
        return QPoint(c.at.x() + c.atHOffset - hOffset, c.at.y() + int((c.atFirstRow - firstRow) * lineH));
    }
    // The caret's row, line, column and point, kept until the text, its
    // layout, the rectangle or the caret changes: a search step asks for
    // them several times (its scrolling, the caret model, keeping the caret
    // in view).
    struct CaretPlace
    {
        quint64 generation = ~quint64(0);
        qsizetype caret = -1;
        bool atRowEnd = false;
        QPoint origin;
        qsizetype row = 0, line = 0, col = 0;
        // caretPointAt with atFirstRow and atHOffset, found when first asked
        // for: a search step that cannot scroll sideways needs only the row.
        bool atKnown = false;
        QPoint at;
        qsizetype atFirstRow = 0;
        int atHOffset = 0;
    };
    mutable CaretPlace knownCaretPlace;
    CaretPlace &caretPlace() const
    {
        CaretPlace &c = knownCaretPlace;
        const QPoint origin = rect().topLeft();
        if (c.generation != layout->generation() || c.caret != caret || c.atRowEnd != caretAtRowEnd
            || c.origin != origin) {
            c.generation = layout->generation();
            c.caret = caret;
            c.atRowEnd = caretAtRowEnd;
            c.origin = origin;
            c.row = caretRow(&c.line, &c.col);
            c.atKnown = false;
        }
        return c;
    }
    // The same for the caret's row, line and column as caretRow gives them.
    QPoint caretPointAt(qsizetype row, qsizetype line, qsizetype col) const
    {
        qsizetype l, a, b;
        rowSpan(row, &l, &a, &b);
        const double x = xOf(line, a, std::max(a, std::min(col, b)));
        const QRect r = rect();
        return QPoint(int(std::floor(r.left() + x)) - hOffset, int(r.top() + (row - firstRow) * lineH));
    }

    // ---- view state -------------------------------------------------------
    void refresh()
    {
        QScrollBar *vb = q->verticalScrollBar();
        QScrollBar *hb = q->horizontalScrollBar();
        const qsizetype rows = totalRows();
        const int vis = visibleRows();
        const qsizetype maxFirst = std::max<qsizetype>(0, rows - vis);
        firstRow = std::clamp<qsizetype>(firstRow, 0, maxFirst);
        int hmax = std::max(0, int(std::ceil(contentRight())) - q->viewport()->width());
        // Wrap off, the widest line grows with every key typed at its end:
        // the range grows a quarter of the window at a time, so the bar is
        // set and repainted once in many keys, not at each.
        if (!wrap && hmax > 0) {
            const int step = std::max(1, q->viewport()->width() / 4);
            hmax = int(std::min<qint64>(INT_MAX, (qint64(hmax) + step - 1) / step * step));
        }
        hOffset = std::clamp(hOffset, 0, hmax);
        // The bars' signals stay on: the scroll area shows or hides an
        // as-needed bar when it hears of a range change (queued). Their value
        // changes come back through scrollContentsBy, which ignores them
        // meanwhile.
        // A scroll that changes no range (a search step's) leaves the bars
        // alone: setting them again costs more than comparing.
        const BarRanges ranges{int(std::min<qsizetype>(maxFirst, INT_MAX)), vis, hmax,
                               std::max(1, q->viewport()->width()), std::max(1, int(widths.cell()))};
        if (!(ranges == barRanges(vb, hb))) {
            inRefresh = true;
            vb->setRange(0, ranges.vMax);
            vb->setPageStep(ranges.vPage);
            vb->setSingleStep(1);
            hb->setRange(0, ranges.hMax);
            hb->setPageStep(ranges.hPage);
            hb->setSingleStep(ranges.hStep);
            inRefresh = false;
        }
        showViewOnBarsLater();
        if (updateLock == 0) {
            if (damageKnown && viewAsPainted())
                updateRows(damageFrom, damageTo);
            else if (!(onlyScrolled && scrollPixels()))
                updateWholeView();
        }
        damageKnown = false;
        onlyScrolled = false;
        if (q->hasFocus())
            q->updateMicroFocus();
    }
    bool inRefresh = false;
    struct BarRanges
    {
        int vMax, vPage, hMax, hPage, hStep;
        bool operator==(const BarRanges &) const = default;
    };
    // What the bars hold now, in the terms refresh sets them in.
    static BarRanges barRanges(const QScrollBar *vb, const QScrollBar *hb)
    {
        if (vb->minimum() != 0 || vb->singleStep() != 1 || hb->minimum() != 0)
            return BarRanges{-1, -1, -1, -1, -1};
        return BarRanges{vb->maximum(), vb->pageStep(), hb->maximum(), hb->pageStep(), hb->singleStep()};
    }
    // The bars' positions follow the view once per turn of the event loop
    // (and before the view paints): moving a slider costs a good part of a
    // search step, and a run of steps or edits inside one turn would move
    // it at every one of them. Their ranges are set at once.
    bool barsPending = false;
    static QEvent::Type showViewOnBarsEvent()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    bool barsShowView() const
    {
        return q->verticalScrollBar()->value() == int(std::min<qsizetype>(firstRow, INT_MAX))
               && q->horizontalScrollBar()->value() == hOffset;
    }
    void showViewOnBarsLater()
    {
        if (barsPending || barsShowView())
            return;
        barsPending = true;
        QCoreApplication::postEvent(q, new QEvent(showViewOnBarsEvent()));
    }
    void showViewOnBars()
    {
        barsPending = false;
        inRefresh = true;
        q->verticalScrollBar()->setValue(int(std::min<qsizetype>(firstRow, INT_MAX)));
        q->horizontalScrollBar()->setValue(hOffset);
        inRefresh = false;
    }
    // A repaint of the whole view is asked for and not done yet: asking for
    // parts of it meanwhile is only work (a search step asks at every step).
    bool wholeViewPending = false;
    void updateWholeView()
    {
        if (wholeViewPending)
            return;
        wholeViewPending = true;
        q->viewport()->update();
    }
    // Where the last paint showed the text from: rows outside an edit's
    // damage still show what they showed then only while these hold.
    qsizetype paintedFirstRow = -1;
    int paintedHOffset = -1;
    bool viewAsPainted() const { return firstRow == paintedFirstRow && hOffset == paintedHOffset; }
    // Rows [damageFrom, damageTo) an edit of this view changed (and its
    // caret's and selection's old and new rows), for the refresh after it:
    // only they are repainted. damageTo may be past the last row: to the
    // bottom of the view.
    bool damageKnown = false;
    qsizetype damageFrom = 0, damageTo = 0;
    void damageRows(qsizetype from, qsizetype to)
    {
        from = std::max<qsizetype>(0, from);
        if (from >= to)
            return;
        if (!damageKnown) {
            damageKnown = true;
            damageFrom = from;
            damageTo = to;
            return;
        }
        damageFrom = std::min(damageFrom, from);
        damageTo = std::max(damageTo, to);
    }
    // The rows of the selection and of its caret (a caret at a wrap point
    // may show at the end of the upper row).
    void damageSelectionRows()
    {
        const qsizetype caretShown = caretPlace().row;
        damageRows(std::min(rowOfPosition(selStart()), caretShown),
                   std::max(rowOfPosition(selEnd()), caretShown) + 1);
    }
    // The view moved up or down by a few rows and nothing else changed: the
    // pixels of the rows still in view move with it, the rows come into
    // view are painted. False where the whole view is to be painted.
    bool onlyScrolled = false;
    bool scrollPixels()
    {
        if (wholeViewPending || hOffset != paintedHOffset || paintedFirstRow < 0)
            return false;
        const QRect r = rect();
        const int bottom = std::min(r.bottom() + 1, q->viewport()->height());
        const qsizetype rows = firstRow - paintedFirstRow;
        // The strip's rectangle shows whole rows only: its picture does not move.
        if (r.bottom() + 1 < q->viewport()->height() || std::abs(rows) >= visibleRows())
            return false;
        q->viewport()->scroll(0, int(-rows * lineH), QRect(0, r.top(), q->viewport()->width(), bottom - r.top()));
        paintedFirstRow = firstRow;
        return true;
    }
    // Repaints rows [from, to) of those in view.
    void updateRows(qsizetype from, qsizetype to)
    {
        const qsizetype top = firstRow;
        from = std::max(from, top);
        to = std::min(to, top + visibleRows() + 1);
        if (from >= to)
            return;
        const QRect r = rect();
        const int y = int(r.top() + (from - top) * lineH);
        q->viewport()->update(QRect(0, y, q->viewport()->width(), int((to - from) * lineH)));
    }
    // The caret's blink: its rectangle alone (the composition's caret
    // moves inside the composition: its row).
    void updateCaret()
    {
        if (wholeViewPending)
            return;
        if (!viewAsPainted()) {
            updateWholeView();
            return;
        }
        if (!preedit.isEmpty()) {
            const qsizetype row = caretPlace().row;
            updateRows(row, row + 1);
            return;
        }
        const QPoint p = caretPoint();
        const int w = overwrite ? int(std::ceil(2 * widths.cell() + widths.markWidth())) + 2 : 4;
        q->viewport()->update(QRect(p.x() - 1, p.y(), w + 1, lineH));
    }
    void setFirstRow(qsizetype row)
    {
        firstRow = row;
        onlyScrolled = true;
        refresh();
    }
    void scrollToCaret()
    {
        // The caret's rows are placed exactly before the view moves to them.
        if (wrapAround(caret))
            emit q->screenLinesRenumbered();
        const qsizetype firstBefore = firstRow;
        const int hBefore = hOffset;
        const qsizetype row = caretPlace().row;
        const int vis = visibleRows();
        if (row < firstRow)
            firstRow = row;
        else if (row >= firstRow + vis)
            firstRow = row - vis + 1;
        // Where the view cannot scroll sideways (mostly so with wrapping),
        // the caret's x changes nothing.
        const int vw = q->viewport()->width();
        if (hOffset != 0 || int(std::ceil(contentRight())) > vw) {
            const QPoint p = caretPoint();
            const int cx = p.x() + hOffset;
            if (cx < hOffset + rect().left())
                hOffset = std::max(0, cx - rect().left() - vw / 3);
            else if (cx > hOffset + vw - 2)
                hOffset = cx - vw + vw / 3;
        }
        // A caret already in view moves nothing: the scroll bars, the picture
        // and the input method's caret rectangle are all still right (a
        // search step scrolls to every occurrence it selects).
        if (firstRow == firstBefore && hOffset == hBefore && (barsPending || barsShowView()))
            return;
        onlyScrolled = true;
        refresh();
    }
    // Repaints the screen lines a selection change touches (the old and the
    // new selection with their carets), of those that are in view; the
    // scroll bars stay as they are.
    void selectionRepaint(qsizetype oldAnchor, qsizetype oldCaret)
    {
        if (updateLock == 0 && !wholeViewPending) {
            const qsizetype top = firstRow;
            const qsizetype end = firstRow + visibleRows() + 1;
            qsizetype lo = -1, hi = -1;
            auto take = [&](qsizetype a, qsizetype b) {
                // One row before: a caret at a wrap point may show at the
                // end of the upper row.
                const qsizetype r0 = std::max<qsizetype>(0, rowOfPosition(std::min(a, b)) - 1);
                const qsizetype r1 = rowOfPosition(std::max(a, b));
                const qsizetype from = std::max(r0, top), to = std::min(r1 + 1, end);
                if (from >= to)
                    return;
                lo = lo < 0 ? from : std::min(lo, from);
                hi = std::max(hi, to);
            };
            take(oldAnchor, oldCaret);
            take(anchor, caret);
            if (lo >= 0) {
                const QRect r = rect();
                const int y = int(r.top() + (lo - top) * lineH);
                q->viewport()->update(QRect(0, y, q->viewport()->width(), int((hi - lo) * lineH)));
            }
        }
        if (q->hasFocus())
            q->updateMicroFocus();
    }

    // ---- selection -------------------------------------------------------
    qsizetype selStart() const { return std::min(anchor, caret); }
    qsizetype selEnd() const { return std::max(anchor, caret); }
    void setSelection(qsizetype a, qsizetype c, bool keepGoal = false, bool affinity = false)
    {
        const qsizetype n = store().positions();
        a = characterStart(std::clamp<qsizetype>(a, 0, n));
        c = characterStart(std::clamp<qsizetype>(c, 0, n));
        if (!keepGoal)
            goalX = -1;
        const bool changedSel = a != anchor || c != caret || affinity != caretAtRowEnd;
        const qsizetype oldAnchor = anchor, oldCaret = caret;
        anchor = a;
        caret = c;
        caretAtRowEnd = affinity;
        doc->closeTypingRun();
        if (!changedSel)
            return;
        caretOn = true;
        selectionRepaint(oldAnchor, oldCaret);
        if (QAccessible::isActive())
            tellReadersSelectionChanged(*q, oldAnchor, oldCaret);
        emit q->selectionChanged();
    }

    // ---- editing -------------------------------------------------------------
    // The one place this view changes the text: replaces [from, to) and puts
    // the caret after the new text. Fires change, then selection change.
    // pieces, when given, say what of [from, to) given replaces (see
    // ReplacedPieces); the undo unit then keeps those alone.
    void replace(qsizetype from, qsizetype to, const QString &given, UndoKind kind, bool record = true,
                 ReplacedPieces *pieces = nullptr)
    {
        const qsizetype n = store().positions();
        from = std::clamp<qsizetype>(from, 0, n);
        to = std::clamp<qsizetype>(to, from, n);
        if (from == to && given.isEmpty())
            return;
        if (QAccessible::isActive()) {
            // The range as the document widens it (TextStore::widenToBreaks).
            qsizetype widenedFrom = from, widenedTo = to;
            QString raw = given;
            store().widenToBreaks(widenedFrom, widenedTo, raw);
            keepForReaders(widenedFrom, widenedTo);
        }
        beginOwnEdit();
        struct Done
        {
            bool &flag;
            ~Done() { flag = false; }
        } done{editing};
        doc->replace(from, to, given, kind == UndoTyping ? Document::EditKind::Typing : Document::EditKind::Other,
                     {anchor, caret}, record, pieces);
        editing = false;
        finishOwnEdit();
    }
    // Before an edit through this view: the rows of the selection it had
    // are repainted after it, with those the edit changes.
    void beginOwnEdit()
    {
        damageKnown = false;
        damageSelectionRows();
        editing = true;
    }
    // After an edit through this view: the caret after the new text (a new
    // text may end in a high half before a low one after it), the events.
    void finishOwnEdit()
    {
        anchor = caret = characterStart(ownEditEnd);
        caretAtRowEnd = false;
        goalX = -1;
        caretOn = true;
        damageSelectionRows();
        refresh();
        if (readerEdit.pending) {
            const ReaderEdit told = std::exchange(readerEdit, ReaderEdit());
            tellReadersTextChanged(*q, told.from, told.removed, ownEditEnd - told.from, told.anchor, told.caret);
        }
        emit q->changed();
        emit q->selectionChanged();
    }
    // What a screen reader is told of an edit through this view: the text
    // it replaces, as it was, and the selection before it. Kept only while
    // one listens (QAccessible::isActive()).
    struct ReaderEdit
    {
        bool pending = false;
        qsizetype from = 0;
        QString removed;
        qsizetype anchor = 0, caret = 0;
    } readerEdit;
    void keepForReaders(qsizetype from, qsizetype to) { readerEdit = {true, from, readerText(*q, from, to), anchor, caret}; }
    // Text from outside (the clipboard, a screen reader) may carry any
    // breaks; each becomes what a typed one is, the document's own kind.
    QString withDocumentBreaks(QString t) const
    {
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(u'\r', u'\n');
        const QString lineBreak = doc->lineBreak();
        if (lineBreak != QLatin1String("\n"))
            t.replace(QLatin1String("\n"), lineBreak);
        return t;
    }
    qsizetype limit() const { return maxLength > 0 ? maxLength : DefaultMaxLength; }
    // User input: cut to what the length limit leaves room for.
    QString fitToLimit(const QString &raw, qsizetype replacedPositions) const
    {
        const qsizetype room = roomFor(replacedPositions);
        if (TextStore::positionsOf(raw) <= room)
            return raw;
        if (room <= 0)
            return QString();
        QString out;
        qsizetype used = 0;
        for (qsizetype i = 0; i < raw.size() && used < room; ++i) {
            if (raw[i] == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n') {
                out += u"\r\n";
                ++i;
            } else if (raw[i].isHighSurrogate() && i + 1 < raw.size()) {
                if (used + 1 >= room)
                    break;
                out += raw[i];
                out += raw[++i];
                ++used;
            } else {
                out += raw[i];
            }
            ++used;
        }
        return out;
    }
    void userInsert(const QString &rawIn, UndoKind kind)
    {
        if (readOnly)
            return;
        const qsizetype s = selStart(), e = selEnd();
        const QString raw = fitToLimit(rawIn, e - s);
        if (raw.isEmpty() && s == e)
            return;
        if (raw.isEmpty() && !rawIn.isEmpty())
            return; // nothing fits: the selection stays
        replace(s, e, raw, kind);
        scrollToCaret();
    }
    void typeChar(QChar ch)
    {
        if (readOnly)
            return;
        if (overwrite && anchor == caret) {
            const qsizetype line = store().lineOfPosition(caret);
            const qsizetype col = caret - store().lineStart(line);
            const QStringView t = store().lineSlice(line, col, col + 2);
            if (!t.isEmpty()) {
                const qsizetype w = (t[0].isHighSurrogate() && t.size() > 1) ? 2 : 1;
                replace(caret, caret + w, QString(ch), UndoTyping);
                scrollToCaret();
                return;
            }
        }
        userInsert(QString(ch), UndoTyping);
    }
    // p, or the start of the character whose two halves (a surrogate pair)
    // p would stand between: the caret never stops inside a character.
    qsizetype characterStart(qsizetype p) const
    {
        if (p <= 0 || p >= store().positions())
            return p;
        // The screen-line query, which the caret's place, the caret model
        // and the scrolling then ask again for the same position.
        qsizetype line = 0, col = 0;
        rowOfPosition(p, &line, &col);
        if (col <= 0)
            return p;
        const QStringView t = store().lineSlice(line, col - 1, col + 1);
        if (t.size() == 2 && t[1].isLowSurrogate() && t[0].isHighSurrogate())
            return p - 1;
        return p;
    }
    // Room the length limit leaves for user input that replaces
    // `replacedPositions` positions.
    qsizetype roomFor(qsizetype replacedPositions) const
    {
        return limit() - (store().positions() - replacedPositions);
    }
    qsizetype prevPos(qsizetype p) const
    {
        if (p <= 0)
            return 0;
        const qsizetype line = store().lineOfPosition(p);
        const qsizetype col = p - store().lineStart(line);
        if (col == 0)
            return p - 1;
        const QStringView t = store().lineSlice(line, col - 2, col);
        if (col >= 2 && t.size() == 2 && t[1].isLowSurrogate() && t[0].isHighSurrogate())
            return p - 2;
        return p - 1;
    }
    qsizetype nextPos(qsizetype p) const
    {
        if (p >= store().positions())
            return store().positions();
        const qsizetype line = store().lineOfPosition(p);
        const qsizetype col = p - store().lineStart(line);
        const QStringView t = store().lineSlice(line, col, col + 2);
        if (t.size() == 2 && t[0].isHighSurrogate() && t[1].isLowSurrogate())
            return p + 2;
        return p + 1;
    }
    QChar charAt(qsizetype p) const
    {
        // A break (or the end) reads as one LF.
        const QChar c = store().unitAt(p);
        return c.isNull() || c == u'\r' ? QChar(u'\n') : c;
    }
    qsizetype wordRight(qsizetype p) const
    {
        const qsizetype n = store().positions();
        if (p >= n)
            return n;
        const QChar c = charAt(p);
        if (c == u'\n')
            return p + 1;
        const int cls = charClass(c);
        if (cls != 0)
            while (p < n && charAt(p) != u'\n' && charClass(charAt(p)) == cls)
                ++p;
        while (p < n && charAt(p) != u'\n' && charClass(charAt(p)) == 0)
            ++p;
        return p;
    }
    qsizetype wordLeft(qsizetype p) const
    {
        if (p <= 0)
            return 0;
        if (charAt(p - 1) == u'\n')
            return p - 1;
        while (p > 0 && charAt(p - 1) != u'\n' && charClass(charAt(p - 1)) == 0)
            --p;
        if (p > 0 && charAt(p - 1) != u'\n') {
            const int cls = charClass(charAt(p - 1));
            while (p > 0 && charAt(p - 1) != u'\n' && charClass(charAt(p - 1)) == cls)
                --p;
        }
        return p;
    }
    void selectWordAt(qsizetype p)
    {
        const qsizetype line = store().lineOfPosition(p);
        const qsizetype ls = store().lineStart(line);
        const QStringView t = store().lineText(line);
        qsizetype col = p - ls;
        if (t.isEmpty()) {
            setSelection(p, p);
            return;
        }
        if (col >= t.size())
            col = t.size() - 1;
        const int cls = charClass(t[col]);
        qsizetype a = col, b = col + 1;
        while (a > 0 && charClass(t[a - 1]) == cls)
            --a;
        while (b < t.size() && charClass(t[b]) == cls)
            ++b;
        setSelection(ls + a, ls + b);
    }

    // Position at a viewport point; *affinity is set when it lies past the
    // end of a wrapped row.
    qsizetype positionAt(QPoint pt, bool *affinity) const
    {
        const QRect r = rect();
        qsizetype row = firstRow + qsizetype(std::floor(double(pt.y() - r.top()) / lineH));
        row = std::clamp<qsizetype>(row, 0, totalRows() - 1);
        qsizetype l, a, b, sub;
        rowSpan(row, &l, &a, &b, &sub);
        const double x = pt.x() + hOffset - r.left();
        const qsizetype col = colAt(l, a, b, x);
        *affinity = col == b && !isLastRowOfLine(l, sub);
        return store().lineStart(l) + col;
    }

    void moveVertically(qsizetype rowsDelta, bool extend)
    {
        qsizetype line, col;
        const qsizetype row = caretRow(&line, &col);
        if (goalX < 0) {
            qsizetype l, a, b;
            rowSpan(row, &l, &a, &b);
            goalX = xOf(line, a, std::max(a, std::min(col, b)));
        }
        const qsizetype target = std::clamp<qsizetype>(row + rowsDelta, 0, totalRows() - 1);
        qsizetype l, a, b, sub;
        rowSpan(target, &l, &a, &b, &sub);
        const qsizetype c = colAt(l, a, b, goalX);
        const bool aff = c == b && !isLastRowOfLine(l, sub);
        const qsizetype p = store().lineStart(l) + c;
        setSelection(extend ? anchor : p, p, true, aff);
    }

    bool actOnKey(quint16 key, Qt::KeyboardModifiers shift);
    void paintRow(QPainter &p, qsizetype row, int y, bool focused);

    // What a row paints, laid out once and drawn again while its text, its
    // span, its selection, its caret and the view's font, colours and width
    // stay: a blink, a scroll or a repaint of the rows beside an edit then
    // costs the drawing alone, not the shaping of the text. x is from the
    // row's left end. A row holding a composition is laid out at every paint.
    struct RowPicture
    {
        // What the picture was laid out for (positions in the text).
        qsizetype end = 0;
        bool lastRow = false;
        qsizetype selFrom = -1, selTo = -1; // the selection's part of the row and its break
        qsizetype caretKey = -1;            // the caret, where it stands on the row
        QRgb fg = 0, selBg = 0, selFg = 0;
        quint64 paintSerial = 0; // the last paint that drew it
        bool kept = false;       // kept for the paints after this one
        int paints = 0;

        struct Fill
        {
            double x, w;
            QColor color;
        };
        std::vector<Fill> fills; // selection and composition backgrounds, the selected break
        struct Item
        {
            double x = 0, end = 0;
            QColor color;
            bool mark = false; // a boxed mark: `text` is its hex
            bool escape = false; // the mark of an undecodable byte, else of a control character
            bool bold = false, underline = false;
            double ascent = 0; // the baseline's depth in the glyphs' layout
            QString text;
            bool laidOut = false; // `glyphs` hold the text laid out
            QList<QGlyphRun> glyphs;
        };
        std::vector<Item> items; // in drawing order
        double endX = 0;
        bool cut = false; // the row ended at the window's right edge
        double caretX = -1, preeditCaretX = -1;
        double caretCellW = 0; // the overwrite caret's width
    };
    // The rows' pictures by the position of the row's start, for the view
    // as `pictured` describes it; dropped whole when that changes.
    struct PicturedView
    {
        QFont font;
        int lineH = 0;
        double ascent = 0, x0 = 0;
        int viewportWidth = 0;
        bool operator==(const PicturedView &) const = default;
    };
    PicturedView pictured;
    std::unordered_map<qsizetype, RowPicture> rowPictures;
    quint64 paintSerial = 0;
    void forgetRowPictures() { rowPictures.clear(); }
    // An edit keeps the pictures of rows that end before it: their text and
    // their positions are as they were.
    void forgetRowPicturesFrom(qsizetype from)
    {
        std::erase_if(rowPictures, [from](const auto &entry) { return entry.second.end >= from; });
    }
    // At the start of a paint: the pictures are for this view, and no more
    // of them are kept than a few windows' rows.
    void startPicturing()
    {
        const PicturedView now{widths.font(), lineH, ascent, double(rect().left() - hOffset), q->viewport()->width()};
        if (!(now == pictured)) {
            pictured = now;
            forgetRowPictures();
        }
        const size_t bound = size_t(4 * visibleRows() + 64);
        if (rowPictures.size() > bound)
            std::erase_if(rowPictures, [this](const auto &entry) { return entry.second.paintSerial != paintSerial; });
        ++paintSerial;
    }
    void layOutRowPicture(RowPicture &picture, qsizetype row, qsizetype line, qsizetype a, qsizetype b,
                          qsizetype sub, bool focused);
    void drawRowPicture(QPainter &p, RowPicture &picture, int y) const;
    void applyScrollPolicy()
    {
        const bool h = bars == ScrollBars::Both || bars == ScrollBars::Horizontal;
        const bool v = bars == ScrollBars::Both || bars == ScrollBars::Vertical;
        q->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        q->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    }
    int imeKind(int index) const;
};

// ---- construction ----------------------------------------------------------

TextEdit::TextEdit(QWidget *parent)
    : QAbstractScrollArea(parent), d(std::make_unique<Impl>(this)), controlLines(*this)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // Every paint fills what it was asked for: a scroll may move the
    // pixels in place, and nothing is painted under them first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    d->ime[0] = {QColor(), QColor(), ImeColor::Underline};
    d->ime[1] = {QColor(Qt::black), QColor(0, 255, 255), ImeColor::Protected};
    d->ime[2] = {QColor(), QColor(), ImeColor::Underline};
    d->ime[3] = {QColor(), QColor(), ImeColor::Bold};
    d->applyScrollPolicy();
    d->docConnection = connect(d->doc.get(), &Document::textChanged, this,
                               [this](const TextStore::Edit &edit) { d->documentChanged(edit); }, Qt::DirectConnection);
    d->fontChanged();
}

TextEdit::~TextEdit()
{
    disconnect(d->docConnection);
}

// ---- document --------------------------------------------------------------

Document &TextEdit::document() const { return *d->doc; }
std::shared_ptr<Document> TextEdit::sharedDocument() const { return d->doc; }

void TextEdit::setDocument(std::shared_ptr<Document> document)
{
    if (!document || document == d->doc)
        return;
    const bool readers = QAccessible::isActive();
    const QString removedForReaders = readers ? readerText(*this, 0, textLength()) : QString();
    const qsizetype anchorBefore = d->anchor, caretBefore = d->caret;
    disconnect(d->docConnection);
    d->doc = std::move(document);
    d->layout = std::make_unique<TextLayout>(d->doc->text());
    d->docConnection = connect(d->doc.get(), &Document::textChanged, this,
                               [this](const TextStore::Edit &edit) { d->documentChanged(edit); }, Qt::DirectConnection);
    // Laid out as a load does: the caret at the start.
    TextStore::Edit whole;
    whole.wholeText = true;
    d->documentChanged(whole);
    if (readers)
        tellReadersTextChanged(*this, 0, removedForReaders, textLength(), anchorBefore, caretBefore);
    emit changed();
    emit selectionChanged();
}

// ---- text ------------------------------------------------------------------

QString TextEdit::text() const { return d->store().text(); }

void TextEdit::setText(QString text)
{
    const bool onThreads = text.size() >= TextStore::DefaultParallelUnits;
    const bool readers = QAccessible::isActive();
    const QString removedForReaders = readers ? readerText(*this, 0, textLength()) : QString();
    const qsizetype anchorBefore = d->anchor, caretBefore = d->caret;
    d->editing = true;
    d->doc->setText(std::move(text), onThreads);
    d->editing = false;
    d->refresh();
    if (readers)
        tellReadersTextChanged(*this, 0, removedForReaders, textLength(), anchorBefore, caretBefore);
    emit changed();
    emit selectionChanged();
}

qsizetype TextEdit::textLength() const { return d->store().positions(); }

QString TextEdit::textRange(qsizetype from, qsizetype to) const
{
    const qsizetype n = d->store().positions();
    from = std::clamp<qsizetype>(from, 0, n);
    return d->store().textRange(from, std::clamp<qsizetype>(to, from, n));
}

// ---- selection ----------------------------------------------------------------

qsizetype TextEdit::selStart() const { return d->selStart(); }

void TextEdit::setSelStart(qsizetype p)
{
    if (p < 0)
        p = d->store().positions();
    d->setSelection(p, p);
}

qsizetype TextEdit::selLength() const { return d->selEnd() - d->selStart(); }

void TextEdit::setSelLength(qsizetype n)
{
    const qsizetype s = d->selStart();
    d->setSelection(s, s + n);
}

QString TextEdit::selText() const { return d->store().textRange(d->selStart(), d->selEnd()); }

void TextEdit::setSelText(const QString &text)
{
    d->replace(d->selStart(), d->selEnd(), text, UndoOther);
}

void TextEdit::setSelText(const QString &text, ReplacedPieces pieces)
{
    d->replace(d->selStart(), d->selEnd(), text, UndoOther, true, &pieces);
}

void TextEdit::select(qsizetype anchor, qsizetype caret) { d->setSelection(anchor, caret); }
qsizetype TextEdit::anchorPosition() const { return d->anchor; }
qsizetype TextEdit::caretPosition() const { return d->caret; }
void TextEdit::selectAll() { d->setSelection(0, d->store().positions()); }

// ---- lines and positions ------------------------------------------------------

qsizetype TextEdit::lineFromChar(qsizetype p) const
{
    if (p < 0)
        p = d->selStart();
    if (d->wrap)
        return d->rowOfPosition(p);
    return d->store().lineOfPosition(p);
}

qsizetype TextEdit::lineIndex(qsizetype i) const
{
    if (i == -1)
        i = lineFromChar(d->caret);
    if (i < 0)
        return -1;
    if (d->wrap) {
        if (i >= d->totalRows())
            return -1;
        return d->rowStartPosition(i);
    }
    if (i >= d->store().lineCount())
        return -1;
    return d->store().lineStart(i);
}

qsizetype TextEdit::lineLength(qsizetype i) const
{
    if (i < 0)
        return 0;
    if (d->wrap) {
        if (i >= d->totalRows())
            return 0;
        qsizetype l, a, b;
        d->rowSpan(i, &l, &a, &b);
        return b - a;
    }
    return d->store().lineLength(i);
}

qsizetype TextEdit::logicalLineCount() const { return d->store().lineCount(); }
QStringView TextEdit::logicalLineView(qsizetype i) const { return d->store().lineText(i); }
qsizetype TextEdit::logicalLineStart(qsizetype i) const { return d->store().lineStart(i); }
qsizetype TextEdit::logicalLineOfPosition(qsizetype p, qsizetype *column) const
{
    if (!column)
        return d->store().lineOfPosition(p);
    qsizetype line = 0;
    d->rowOfPosition(p, &line, column);
    return line;
}
QStringView TextEdit::logicalLinesView(qsizetype i, qsizetype *next) const { return d->store().rawLinesFrom(i, next); }
qsizetype TextEdit::positionInLogicalLines(qsizetype i, qsizetype index) const { return d->store().positionInRawLines(i, index); }

// ---- modified flag and undo -----------------------------------------------------

bool TextEdit::modified() const { return d->doc->modified(); }
void TextEdit::setModified(bool modified) { d->doc->setModified(modified); }
bool TextEdit::canUndo() const { return d->doc->canUndo(); }

void TextEdit::undo()
{
    if (!d->doc->canUndo())
        return;
    if (QAccessible::isActive())
        if (const auto span = d->doc->undoSpan())
            d->keepForReaders(span->first, span->second);
    d->beginOwnEdit();
    const std::optional<Document::Selection> before = d->doc->undo();
    d->editing = false;
    d->finishOwnEdit();
    d->setSelection(before->anchor, before->caret);
    d->scrollToCaret();
}

void TextEdit::clearUndo() { d->doc->clearUndo(); }

void TextEdit::setStorageBlockUnits(qsizetype units)
{
    d->maxLineWidth = 0;
    d->doc->setStorageBlockUnits(units);
    d->layOutAll();
    d->refresh();
}

qsizetype TextEdit::maxLength() const { return d->maxLength; }
void TextEdit::setMaxLength(qsizetype limit) { d->maxLength = std::max<qsizetype>(0, limit); }

// ---- layout ------------------------------------------------------------------

bool TextEdit::wordWrap() const { return d->wrap; }

void TextEdit::setWordWrap(bool wrap)
{
    if (d->wrap == wrap)
        return;
    d->wrap = wrap;
    if (wrap)
        d->hOffset = 0;
    d->relayout();
}

void TextEdit::setRect(int left, int top, int right, int bottom)
{
    const bool widthChanged = !d->rectSet || right - left != d->rr - d->rl;
    d->rectSet = true;
    d->rl = left;
    d->rt = top;
    d->rr = std::max(right, left + 1);
    d->rb = std::max(bottom, top + 1);
    if (d->wrap && widthChanged)
        d->relayout();
    else
        d->refresh();
}

void TextEdit::resetRect()
{
    d->rectSet = false;
    if (d->wrap)
        d->relayout();
    else
        d->refresh();
}

QRect TextEdit::formatRect() const { return d->rect(); }
qsizetype TextEdit::screenLineCount() const { return d->totalRows(); }
bool TextEdit::screenLinesPending() const { return !d->layout->settled(); }

void TextEdit::setWrapSliceUnits(qsizetype units)
{
    d->wrapSliceUnits = units > 0 ? units : Impl::DefaultWrapSliceUnits;
}

// ---- font and colours -----------------------------------------------------------

int TextEdit::fontHeight() const { return -d->fontPixels; }

void TextEdit::setFontHeight(int height)
{
    QFont f = font();
    f.setPixelSize(std::max(1, std::abs(height)));
    setFont(f);
}

int TextEdit::lineHeight() const { return d->lineH; }
QColor TextEdit::textColor() const { return toColor(d->text, palette().color(QPalette::Text)); }

void TextEdit::setTextColor(const QColor &color)
{
    d->text = color;
    d->forgetRowPictures();
    viewport()->update();
}

QColor TextEdit::backgroundColor() const { return toColor(d->back, palette().color(QPalette::Base)); }

void TextEdit::setBackgroundColor(const QColor &color)
{
    d->back = color;
    viewport()->update();
}

void TextEdit::setDefaultAttributes(const QFont &font, const QColor &color)
{
    setFont(font);
    setTextColor(color);
}

void TextEdit::setImeColors(const ImeColors &colors)
{
    d->ime = colors;
    d->forgetRowPictures();
    viewport()->update();
}

ImeColors TextEdit::imeColors() const { return d->ime; }

// ---- view --------------------------------------------------------------------

void TextEdit::scrollCaret() { d->scrollToCaret(); }
void TextEdit::scrollLineDown() { d->setFirstRow(d->firstRow + 1); }
void TextEdit::scrollLineUp() { d->setFirstRow(d->firstRow - 1); }

void TextEdit::scrollPageRight()
{
    d->hOffset += viewport()->width();
    d->refresh();
}

void TextEdit::scrollPageLeft()
{
    d->hOffset -= viewport()->width();
    d->refresh();
}

qsizetype TextEdit::firstVisibleLine() const { return d->firstRow; }
QPoint TextEdit::caretPos() const { return d->caretPoint(); }

QPoint TextEdit::pointOfPosition(qsizetype p) const
{
    qsizetype line = 0, col = 0;
    const qsizetype row = d->rowOfPosition(std::clamp<qsizetype>(p, 0, d->store().positions()), &line, &col);
    return d->caretPointAt(row, line, col);
}

qsizetype TextEdit::positionAtPoint(QPoint point) const
{
    bool affinity = false;
    return d->positionAt(point, &affinity);
}
int TextEdit::clientWidth() const { return viewport()->width(); }
int TextEdit::clientHeight() const { return viewport()->height(); }

void TextEdit::layoutAtPresentSize()
{
    if (!testAttribute(Qt::WA_PendingResizeEvent))
        return;
    QResizeEvent resized(size(), QSize());
    QCoreApplication::sendEvent(this, &resized);
    setAttribute(Qt::WA_PendingResizeEvent, false);
}
ScrollBars TextEdit::scrollBars() const { return d->bars; }

void TextEdit::setScrollBars(ScrollBars style)
{
    d->bars = style;
    d->applyScrollPolicy();
}

// ---- commands --------------------------------------------------------------------

void TextEdit::copy()
{
    if (selLength() > 0)
        setClipboardText(cp932::toStandard(selText()));
}

void TextEdit::cut()
{
    if (selLength() == 0 || d->readOnly)
        return;
    copy();
    d->replace(d->selStart(), d->selEnd(), QString(), UndoOther);
    d->scrollToCaret();
}

namespace {

// A paste or an input-method commit longer than the room the length limit
// leaves is refused whole; half of it would pass for all of it.
void tellInputDoesNotFit(QWidget *owner, qsizetype room)
{
    showMessage(owner,
                QStringLiteral("貼り付ける文字列が長すぎるため、貼り付けを中断しました。\r\n（あと %1 文字まで入力できます）")
                    .arg(std::max<qsizetype>(0, room)),
                QStringLiteral("貼り付け中断"));
}

} // namespace

bool TextEdit::paste()
{
    if (d->readOnly || !clipboardHasText())
        return false;
    QString t = clipboardText();
    if (t.isEmpty())
        return false;
    t = d->withDocumentBreaks(std::move(t));
    // What does not fit is refused whole: half a paste would pass for all of it.
    const qsizetype room = d->roomFor(selLength());
    if (TextStore::positionsOf(t) > room) {
        tellInputDoesNotFit(window(), room);
        return false;
    }
    d->userInsert(t, UndoOther);
    return true;
}

bool TextEdit::insertInput(const QString &text)
{
    if (d->readOnly)
        return false;
    const QString t = d->withDocumentBreaks(text);
    const qsizetype room = d->roomFor(selLength());
    if (TextStore::positionsOf(t) > room) {
        // Told once the caller has its answer: a screen reader waits for
        // it, and only then reads the box.
        QTimer::singleShot(0, this, [this, room] { tellInputDoesNotFit(window(), room); });
        return false;
    }
    d->userInsert(t, UndoOther);
    return true;
}

void TextEdit::sendKeyDown(quint16 key, Qt::KeyboardModifiers shift)
{
    const quint16 original = key;
    emit keyDown(key, shift);
    if (original != 0 && key == 0)
        return;
    d->actOnKey(key, shift);
}

bool TextEdit::overwriteMode() const { return d->overwrite; }

void TextEdit::setOverwriteMode(bool overwrite)
{
    d->overwrite = overwrite;
    viewport()->update();
}

bool TextEdit::hideSelection() const { return d->hideSel; }

void TextEdit::setHideSelection(bool hide)
{
    d->hideSel = hide;
    viewport()->update();
}

bool TextEdit::isReadOnly() const { return d->readOnly; }
void TextEdit::setReadOnly(bool readOnly) { d->readOnly = readOnly; }
void TextEdit::setPopupMenu(QMenu *menu) { d->menu = menu; }
QMenu *TextEdit::popupMenu() const { return d->menu; }

// What the control does with a key after the key-down event; true when the
// key was consumed (no character follows).
bool TextEdit::Impl::actOnKey(quint16 key, Qt::KeyboardModifiers shift)
{
    const bool ext = shift & Qt::ShiftModifier;
    const bool ctrl = shift & Qt::ControlModifier;
    const bool alt = shift & Qt::AltModifier;
    auto move = [&](qsizetype p, bool aff = false) {
        setSelection(ext ? anchor : p, p, false, aff);
        scrollToCaret();
    };
    switch (key) {
    case vk::Left:
        if (!ext && anchor != caret)
            move(selStart());
        else
            move(ctrl ? wordLeft(caret) : prevPos(caret));
        return true;
    case vk::Right:
        if (!ext && anchor != caret)
            move(selEnd());
        else
            move(ctrl ? wordRight(caret) : nextPos(caret));
        return true;
    case vk::Up:
        moveVertically(-1, ext);
        scrollToCaret();
        return true;
    case vk::Down:
        moveVertically(1, ext);
        scrollToCaret();
        return true;
    case vk::Prior:
    case vk::Next: {
        const int vis = visibleRows();
        const qsizetype delta = key == vk::Prior ? -vis : vis;
        firstRow += delta;
        moveVertically(delta, ext);
        scrollToCaret();
        return true;
    }
    case vk::Home:
        if (ctrl) {
            move(0);
        } else {
            qsizetype line, col;
            const qsizetype row = caretRow(&line, &col);
            move(rowStartPosition(row));
        }
        return true;
    case vk::End:
        if (ctrl) {
            move(store().positions());
        } else {
            qsizetype line, col;
            const qsizetype row = caretRow(&line, &col);
            qsizetype l, a, b, sub;
            rowSpan(row, &l, &a, &b, &sub);
            move(store().lineStart(l) + b, !isLastRowOfLine(l, sub));
        }
        return true;
    case vk::Insert:
        if (ctrl && !ext)
            q->copy();
        else if (ext && !ctrl)
            q->paste();
        else if (!ctrl && !ext && !alt)
            q->setOverwriteMode(!overwrite);
        return true;
    case vk::Delete:
        if (readOnly)
            return true;
        if (ext && !ctrl) {
            q->cut();
        } else if (anchor != caret) {
            replace(selStart(), selEnd(), QString(), UndoOther);
            scrollToCaret();
        } else if (caret < store().positions()) {
            replace(caret, ctrl ? wordRight(caret) : nextPos(caret), QString(), UndoOther);
            scrollToCaret();
        }
        return true;
    default:
        break;
    }
    if (ctrl && !alt) {
        switch (key) {
        case 'A': q->selectAll(); return true;
        case 'C': q->copy(); return true;
        case 'X': q->cut(); return true;
        case 'V': q->paste(); return true;
        case 'Z': q->undo(); return true;
        default: break;
        }
    }
    return false;
}

// ---- painting ------------------------------------------------------------------

int TextEdit::Impl::imeKind(int index) const
{
    bool anyTarget = false;
    bool inTarget = false;
    for (const auto &a : preeditAttrs) {
        if (a.type != QInputMethodEvent::TextFormat)
            continue;
        const QTextCharFormat f = qvariant_cast<QTextFormat>(a.value).toCharFormat();
        const bool target = f.hasProperty(QTextFormat::BackgroundBrush);
        if (target) {
            anyTarget = true;
            if (index >= a.start && index < a.start + a.length)
                inTarget = true;
        }
    }
    if (!anyTarget)
        return 0;
    return inTarget ? 1 : 2;
}

void TextEdit::Impl::layOutRowPicture(RowPicture &picture, qsizetype row, qsizetype line, qsizetype a, qsizetype b,
                                      qsizetype sub, bool focused)
{
    const qsizetype lineStartPos = store().lineStart(line);
    const qsizetype ss = selStart(), se = selEnd();
    const bool showSel = ss != se && (focused || !hideSel);
    const QRect r = rect();
    const double x0 = r.left() - hOffset;
    const QColor fg = q->textColor();
    const QPalette::ColorGroup grp = focused ? QPalette::Active : QPalette::Inactive;
    const QColor selBg = q->palette().color(grp, QPalette::Highlight);
    const QColor selFg = q->palette().color(grp, QPalette::HighlightedText);

    qsizetype cLine, cCol;
    const qsizetype cRow = caretRow(&cLine, &cCol);
    const bool preeditHere = !preedit.isEmpty() && cRow == row;

    // Only the columns in the window get cells: a row may be millions of
    // characters long, and painting it must cost what shows. The columns
    // left of the window are passed over with the sums the layout makes, so
    // the picture, the caret and hit-testing agree; the row ends at the
    // window's right edge. The slack keeps overhanging glyphs whole.
    const double slack = 2 * widths.markWidth();
    const double visLeft = -x0 - slack;
    const double visRight = q->viewport()->width() - x0 + slack;

    struct Cell
    {
        double x, w;
        QStringView s; // into the line or the composition
        int kind; // 0 text, 1 mark, 2 tab
        int style; // 0 plain, 1 selected, 10 + k composition clause k
    };
    std::vector<Cell> cells;
    cells.reserve(size_t(std::min<qsizetype>(b - a, 512) + preedit.size() + 1));
    double x = 0;
    double caretX = -1, preeditCaretX = -1;
    auto addPreedit = [&]() {
        for (qsizetype i = 0; i < preedit.size(); ++i) {
            if (i == preeditCursor)
                preeditCaretX = x;
            const double w = widths.advance(preedit, i, x);
            const bool mark = CharWidths::isMark(preedit, i);
            if (preedit[i].isLowSurrogate() && !mark && !cells.empty()) {
                cells.back().s = QStringView(cells.back().s.data(), cells.back().s.size() + 1);
                continue;
            }
            cells.push_back({x, w, QStringView(preedit).mid(i, 1), mark ? 1 : (preedit[i] == u'\t' ? 2 : 0), 10 + imeKind(int(i))});
            x += w;
        }
        if (preeditCursor >= preedit.size())
            preeditCaretX = x;
    };
    const qsizetype n = b - a;
    // The caret's column stops the passing over: the caret and the
    // composition are placed there.
    const qsizetype caretIndex = line == cLine && cCol >= a && cCol < b ? cCol - a : -1;
    // Where the passing over may start, before the caret and after it: the
    // row's positions are filled before the row's text is read, since
    // filling them reads it too.
    double entryRestX = 0, entryFirstX = 0;
    const qsizetype entryRest = visLeft > 0 ? nearestBefore(line, a, n, visLeft, &entryRestX) : 0;
    const qsizetype stopFirst = caretIndex >= 0 ? caretIndex : n;
    const qsizetype entryFirst = visLeft > 0 ? nearestBefore(line, a, stopFirst, visLeft, &entryFirstX) : 0;
    // The row's text from the first entry, about as far as the window
    // reaches (the view holds the unit before it and the one after it); a
    // row that goes on past it is laid out again with twice as much.
    const qsizetype viewFrom = entryFirst;
    const qsizetype before = viewFrom > 0 ? 1 : 0;
    const qsizetype off = viewFrom - before; // row index of piece[0]
    qsizetype viewTo = std::min(n, viewFrom + 2 * xStep
                                       + 4 * qsizetype(std::ceil((visRight - std::max(0.0, visLeft)) / widths.cell())));
    QStringView piece;
    bool cut = false; // the row ended at the window's right edge
    for (;;) {
        piece = store().lineSlice(line, a + off, a + std::min(n, viewTo + 1));
        // Past viewTo the text is not in the view: lay out again.
        auto beyond = [&](qsizetype i) { return i >= viewTo && viewTo < n; };
        cells.clear();
        x = 0;
        caretX = -1;
        preeditCaretX = -1;
        cut = false;
        bool overflow = false;
        bool lastShown = false; // the character before got a cell
        for (qsizetype i = 0; i < n; ++i) {
            if (x < visLeft) {
                const qsizetype stop = caretIndex >= i ? caretIndex : n;
                // The entries hold the line's own sums: past a composition they
                // are off by its width.
                qsizetype from = i;
                double entryX = 0;
                const qsizetype entry = i == 0 ? entryFirst : !preeditHere ? entryRest : 0;
                entryX = i == 0 ? entryFirstX : entryRestX;
                if (entry > i) {
                    from = entry;
                    x = entryX;
                }
                if (beyond(from)) {
                    overflow = true;
                    break;
                }
                const qsizetype limit = viewTo < n ? std::min(stop, viewTo) : stop;
                const qsizetype skipped = widths.skipTo(piece, from - off, limit - off, visLeft, x) + off;
                if (skipped != i)
                    lastShown = false;
                i = skipped;
                if (i >= n)
                    break;
            }
            if (beyond(i)) {
                overflow = true;
                break;
            }
            if (x > visRight) {
                cut = true;
                break;
            }
            const qsizetype col = a + i;
            if (preeditHere && col == cCol)
                addPreedit();
            if (col == cCol && line == cLine)
                caretX = x;
            const qsizetype j = i - off;
            const double w = widths.advance(piece, j, x);
            const qsizetype pos = lineStartPos + col;
            const bool sel = showSel && pos >= ss && pos < se;
            const bool mark = CharWidths::isMark(piece, j);
            if (piece[j].isLowSurrogate() && !mark) {
                if (lastShown && !cells.empty())
                    cells.back().s = QStringView(cells.back().s.data(), cells.back().s.size() + 1);
                continue;
            }
            cells.push_back({x, w, piece.mid(j, 1), mark ? 1 : (piece[j] == u'\t' ? 2 : 0), sel ? 1 : 0});
            lastShown = true;
            x += w;
        }
        if (!overflow)
            break;
        viewTo = std::min(n, viewFrom + 2 * (viewTo - viewFrom));
    }
    if (!cut) {
        if (preeditHere && cCol >= b)
            addPreedit();
        if (caretX < 0 && line == cLine && cCol >= b && cRow == row)
            caretX = x;
        if (preeditHere && caretX >= 0 && cCol >= b)
            caretX = x;
    }

    // The line break, when selected, shows as a cell of selection colour.
    picture.fills.clear();
    picture.items.clear();
    const bool lastRow = isLastRowOfLine(line, sub);
    const qsizetype breakPos = lineStartPos + store().lineLength(line);
    if (!cut && showSel && lastRow && breakPos >= ss && breakPos < se && line + 1 < store().lineCount())
        picture.fills.push_back({x, widths.cell(), selBg});

    for (const Cell &c : cells) {
        QColor bg;
        if (c.style == 1)
            bg = selBg;
        else if (c.style >= 10)
            bg = ime[size_t(c.style - 10)].background;
        if (bg.isValid())
            picture.fills.push_back({c.x, c.w, bg});
    }
    // Text in runs of one style.
    QString run;
    size_t i = 0;
    while (i < cells.size()) {
        const Cell &c = cells[i];
        if (c.kind == 2) {
            ++i;
            continue;
        }
        QColor color = c.style == 1 ? selFg : fg;
        if (c.style >= 10)
            color = toColor(ime[size_t(c.style - 10)].text, fg);
        if (c.kind == 1) {
            // Boxed mark: the byte of an escape in hex, or the code of a
            // control character.
            const char16_t u = c.s[0].unicode();
            const bool escape = cp932::isEscape(c.s[0]);
            const QString hex = QStringLiteral("%1").arg(escape ? (u & 0xFF) : (u & 0xFFFF), 2, 16, QLatin1Char('0')).toUpper();
            RowPicture::Item mark;
            mark.x = c.x;
            mark.end = c.x + c.w;
            mark.color = color;
            mark.mark = true;
            mark.escape = escape;
            mark.text = hex.right(2);
            picture.items.push_back(std::move(mark));
            ++i;
            continue;
        }
        run.clear();
        size_t j = i;
        while (j < cells.size() && cells[j].kind == 0 && cells[j].style == c.style) {
            // The document's duplicate codes show as their standard
            // characters; the composition shows as it is.
            if (cells[j].style < 10) {
                run += cp932::standardChar(cells[j].s[0]);
                run += cells[j].s.mid(1);
            } else {
                run += cells[j].s;
            }
            ++j;
        }
        RowPicture::Item item;
        item.x = c.x;
        item.end = j < cells.size() ? cells[j].x : x;
        item.color = color;
        item.bold = c.style >= 10 && (ime[size_t(c.style - 10)].effects & ImeColor::Bold);
        item.underline = c.style >= 10 && (ime[size_t(c.style - 10)].effects & ImeColor::Underline);
        item.text = run;
        picture.items.push_back(std::move(item));
        i = j;
    }
    picture.endX = x;
    picture.cut = cut;
    picture.caretX = caretX;
    picture.preeditCaretX = preeditCaretX;
    picture.caretCellW = widths.cell();
    const double cx = preeditHere ? preeditCaretX : caretX;
    for (const Cell &c : cells)
        if (c.x == cx && c.style < 10) {
            picture.caretCellW = c.w;
            break;
        }
}

void TextEdit::Impl::drawRowPicture(QPainter &p, RowPicture &picture, int y) const
{
    const double x0 = rect().left() - hOffset;
    for (const RowPicture::Fill &f : picture.fills)
        p.fillRect(QRectF(x0 + f.x, y, f.w, lineH), f.color);
    const double base = y + ascent;
    // A row's first paint draws its text as it is (most rows are painted
    // once, after the edit that changed them); one painted again is laid
    // out into glyphs once and drawn from them from then on.
    const bool toGlyphs = picture.kept && picture.paints > 0;
    ++picture.paints;
    for (RowPicture::Item &item : picture.items) {
        if (item.mark) {
            const bool escape = item.escape;
            const QRectF box(x0 + item.x + 1, y + 1, item.end - item.x - 2, lineH - 2);
            p.fillRect(box, escape ? QColor(255, 210, 210) : QColor(215, 215, 215));
            p.setPen(escape ? QColor(170, 0, 0) : QColor(80, 80, 80));
            p.drawRect(box);
            QFont small = widths.font();
            small.setPixelSize(std::max(6, lineH * 5 / 9));
            p.setFont(small);
            p.drawText(box, Qt::AlignCenter, item.text);
            p.setFont(widths.font());
            continue;
        }
        QFont f = widths.font();
        if (item.bold)
            f.setBold(true);
        if (toGlyphs && !item.laidOut) {
            QTextLayout glyphs(item.text, f, q->viewport());
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(p.layoutDirection());
            glyphs.setTextOption(option);
            glyphs.beginLayout();
            const QTextLine textLine = glyphs.createLine();
            glyphs.endLayout();
            if (textLine.isValid()) {
                item.ascent = textLine.ascent();
                item.glyphs = glyphs.glyphRuns();
            }
            item.laidOut = true;
        }
        p.setPen(item.color);
        if (item.laidOut) {
            const QPointF origin(x0 + item.x, base - item.ascent);
            for (const QGlyphRun &glyphs : item.glyphs)
                p.drawGlyphRun(origin, glyphs);
        } else {
            p.setFont(f);
            p.drawText(QPointF(x0 + item.x, base), item.text);
            p.setFont(widths.font());
        }
        if (item.underline)
            p.drawLine(QPointF(x0 + item.x, y + lineH - 1.5), QPointF(x0 + item.end, y + lineH - 1.5));
    }
}

void TextEdit::Impl::paintRow(QPainter &p, qsizetype row, int y, bool focused)
{
    qsizetype line, a, b, sub;
    rowSpan(row, &line, &a, &b, &sub);
    const qsizetype lineStartPos = store().lineStart(line);
    const qsizetype ss = selStart(), se = selEnd();
    const bool showSel = ss != se && (focused || !hideSel);
    const QPalette::ColorGroup grp = focused ? QPalette::Active : QPalette::Inactive;
    qsizetype cLine, cCol;
    const qsizetype cRow = caretRow(&cLine, &cCol);
    const bool preeditHere = !preedit.isEmpty() && cRow == row;

    // What the picture depends on besides the text of [start, end).
    const qsizetype start = lineStartPos + a, end = lineStartPos + b;
    RowPicture key;
    key.end = end;
    key.lastRow = isLastRowOfLine(line, sub);
    if (showSel && ss <= end && se > start) {
        key.selFrom = std::max(ss, start);
        key.selTo = std::min(se, end + 1);
    }
    const bool caretOnLine = line == cLine && cCol >= a && cCol <= b;
    key.caretKey = cRow == row || caretOnLine ? 2 * (lineStartPos + cCol) + (cRow == row ? 1 : 0) : -1;
    key.fg = q->textColor().rgba();
    key.selBg = q->palette().color(grp, QPalette::Highlight).rgba();
    key.selFg = q->palette().color(grp, QPalette::HighlightedText).rgba();
    const auto sameKey = [&key](const RowPicture &k) {
        return k.end == key.end && k.lastRow == key.lastRow && k.selFrom == key.selFrom && k.selTo == key.selTo
               && k.caretKey == key.caretKey && k.fg == key.fg && k.selBg == key.selBg && k.selFg == key.selFg;
    };

    RowPicture fresh;
    RowPicture *picture = &fresh;
    if (!preeditHere) {
        const auto found = rowPictures.find(start);
        if (found != rowPictures.end() && sameKey(found->second)) {
            picture = &found->second;
        } else {
            RowPicture &entry = rowPictures[start];
            entry = std::move(key);
            entry.kept = true;
            layOutRowPicture(entry, row, line, a, b, sub, focused);
            picture = &entry;
        }
        picture->paintSerial = paintSerial;
    } else {
        layOutRowPicture(fresh, row, line, a, b, sub, focused);
    }
    drawRowPicture(p, *picture, y);

    const double x0 = rect().left() - hOffset;
    const QColor fg = q->textColor();
    const double x = picture->endX;
    const bool cut = picture->cut;
    const double caretX = picture->caretX, preeditCaretX = picture->preeditCaretX;
    // Caret.
    if (focused && cRow == row && caretOn) {
        double cx = preeditHere ? preeditCaretX : caretX;
        if (cx < 0 && cut)
            return; // right of the window
        if (cx < 0)
            cx = x;
        if (overwrite && preedit.isEmpty()) {
            const double w = picture->caretCellW;
            p.fillRect(QRectF(x0 + cx, y, w, lineH), QColor(fg.red(), fg.green(), fg.blue(), 110));
        } else {
            p.fillRect(QRectF(x0 + cx, y, 2, lineH), fg);
        }
    }
}

void TextEdit::paintEvent(QPaintEvent *event)
{
    // A scroll may reach rows that wait to be wrapped: they are wrapped
    // first (and, should the rows shown change, painted again).
    const bool rewrapped = d->wrapView();
    d->viewPainted();
    d->wholeViewPending = false;
    if (rewrapped) {
        d->wrapTimer.start(0, this);
        d->updateWholeView();
    }
    if (d->barsPending)
        d->showViewOnBars();
    d->paintedFirstRow = d->firstRow;
    d->paintedHOffset = d->hOffset;
    d->startPicturing();
    // Only the rows the repaint asks for are laid out and drawn.
    const QRegion &asked = event->region();
    QPainter p(viewport());
    for (const QRect &part : asked)
        p.fillRect(part, backgroundColor());
    const QRect r = d->rect();
    const int rectBottom = r.bottom() + 1;
    const int bottom = std::min(rectBottom, viewport()->height());
    p.setClipRect(QRect(0, r.top(), viewport()->width(), std::max(0, bottom - r.top())));
    p.setFont(d->widths.font());
    const bool focused = hasFocus();
    const qsizetype rows = d->totalRows();
    // A rectangle that ends inside the client area limits how many lines
    // show (the strip's one line): a line that does not fit in it whole is
    // not shown, since its cut-off tops would read as stray marks. Where the
    // client's edge cuts the rectangle the last line shows in part, as in
    // any window.
    const bool wholeRowsOnly = rectBottom < viewport()->height();
    int y = r.top();
    for (qsizetype row = d->firstRow; row < rows && y < bottom; ++row, y += d->lineH) {
        if (wholeRowsOnly && row != d->firstRow && y + d->lineH > rectBottom)
            break;
        if (!asked.intersects(QRect(0, y, viewport()->width(), d->lineH)))
            continue;
        d->paintRow(p, row, y, focused);
    }
    p.end();
    // Told at once, not at the next slice: a key already waiting would
    // otherwise find the caret model on a row number from before the wrap.
    if (rewrapped)
        emit screenLinesRenumbered();
}

// ---- events --------------------------------------------------------------------

void TextEdit::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (!d->rectSet && d->wrap)
        d->relayout();
    else
        d->refresh();
}

void TextEdit::keyPressEvent(QKeyEvent *event)
{
    quint16 key = virtualKeyOf(*event);
    const Qt::KeyboardModifiers shift = keyModifiersOf(event->modifiers());
    const quint16 original = key;
    emit keyDown(key, shift);
    event->accept();
    if (original != 0 && key == 0)
        return;
    if (d->actOnKey(key, shift))
        return;
    QString text = event->text();
    if (event->key() == Qt::Key_Backtab)
        text = QStringLiteral("\t");
    const bool ctrl = (shift & Qt::ControlModifier) && !(shift & Qt::AltModifier);
    if (ctrl && key >= 'A' && key <= 'Z')
        text = QString(QChar(char16_t(key - 'A' + 1)));
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (event->key() == Qt::Key_Backspace)
        text = QStringLiteral("\b");
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar ch = text[i];
        emit keyPress(ch);
        if (ch.isNull())
            continue;
        const char16_t u = ch.unicode();
        if (u == u'\r') {
            d->userInsert(d->doc->lineBreak(), UndoTyping);
        } else if (u == u'\b') {
            if (d->readOnly)
                continue;
            if (d->anchor != d->caret)
                d->replace(d->selStart(), d->selEnd(), QString(), UndoOther);
            else if (d->caret > 0)
                d->replace(d->prevPos(d->caret), d->caret, QString(), UndoOther);
            d->scrollToCaret();
        } else if (u == u'\t' || u >= 0x20) {
            if (ctrl && u < 0x80 && u != u'\t')
                continue;
            if (QChar(u).isHighSurrogate() && i + 1 < text.size()) {
                QChar low = text[++i];
                d->userInsert(QString(ch) + low, UndoTyping);
            } else {
                d->typeChar(ch);
            }
        }
    }
}

void TextEdit::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    quint16 key = virtualKeyOf(*event);
    emit keyUp(key, keyModifiersOf(event->modifiers()));
    event->accept();
}

void TextEdit::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    bool aff = false;
    const qsizetype p = d->positionAt(event->position().toPoint(), &aff);
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    d->setSelection(extend ? d->anchor : p, p, false, aff);
    d->dragging = true;
    d->dragPos = event->position().toPoint();
}

void TextEdit::mouseMoveEvent(QMouseEvent *event)
{
    if (!d->dragging || !(event->buttons() & Qt::LeftButton))
        return;
    d->dragPos = event->position().toPoint();
    bool aff = false;
    const qsizetype p = d->positionAt(d->dragPos, &aff);
    d->setSelection(d->anchor, p, false, aff);
    const QRect vr = viewport()->rect();
    if (!vr.contains(d->dragPos)) {
        if (!d->dragTimer.isActive())
            d->dragTimer.start(50, this);
    } else {
        d->dragTimer.stop();
    }
}

void TextEdit::mouseReleaseEvent(QMouseEvent *event)
{
    d->dragging = false;
    d->dragTimer.stop();
    emit mouseUp(event->button(), keyModifiersOf(event->modifiers()), event->position().toPoint());
}

void TextEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    bool aff = false;
    d->selectWordAt(d->positionAt(event->position().toPoint(), &aff));
}

void TextEdit::wheelEvent(QWheelEvent *event)
{
    d->wheelAccum += event->angleDelta().y();
    event->accept();
    while (std::abs(d->wheelAccum) >= 120) {
        const bool up = d->wheelAccum > 0;
        d->wheelAccum += up ? -120 : 120;
        bool handled = false;
        if (up)
            emit mouseWheelUp(handled);
        else
            emit mouseWheelDown(handled);
        if (!handled)
            d->setFirstRow(d->firstRow + (up ? -3 : 3));
    }
}

void TextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    emit popupMenuAboutToOpen();
    if (d->menu)
        d->menu->popup(event->globalPos());
    event->accept();
}

void TextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (event->commitString().isEmpty() && event->preeditString().isEmpty() && d->preedit.isEmpty()
        && event->replacementLength() == 0) {
        event->accept(); // nothing typed: no key to report
        return;
    }
    quint16 key = vk::Processkey;
    emit keyDown(key, Qt::NoModifier);
    event->accept();
    if (key == 0)
        return;
    std::optional<qsizetype> refusedRoom;
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        d->preedit.clear();
        qsizetype s = d->selStart(), e = d->selEnd();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            s = std::clamp<qsizetype>(d->caret + event->replacementStart(), 0, d->store().positions());
            e = std::clamp<qsizetype>(s + event->replacementLength(), s, d->store().positions());
            d->anchor = s;
            d->caret = e;
        }
        if (!d->readOnly) {
            const QString &raw = event->commitString();
            if (TextStore::positionsOf(raw) > d->roomFor(e - s))
                refusedRoom = d->roomFor(e - s);
            else if (!raw.isEmpty() || s != e)
                d->replace(s, e, raw, UndoOther);
        }
    }
    d->preedit = event->preeditString();
    d->preeditAttrs = event->attributes();
    d->preeditCursor = int(d->preedit.size());
    for (const auto &a : d->preeditAttrs)
        if (a.type == QInputMethodEvent::Cursor)
            d->preeditCursor = a.start;
    if (!d->preedit.isEmpty())
        d->scrollToCaret();
    viewport()->update();
    updateMicroFocus();
    if (refusedRoom)
        tellInputDoesNotFit(window(), *refusedRoom);
}

QVariant TextEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !d->readOnly;
    case Qt::ImCursorRectangle: {
        QPoint pt = d->caretPoint();
        if (!d->preedit.isEmpty())
            pt.rx() += int(d->widths.width(QStringView(d->preedit).left(d->preeditCursor)));
        return QRect(pt + viewport()->geometry().topLeft(), QSize(2, d->lineH));
    }
    case Qt::ImFont:
        return d->widths.font();
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImSurroundingText: {
        // The caret's line, cut to a window around the caret: an input method
        // has no use for megabytes of one long line.
        constexpr qsizetype window = 512;
        const qsizetype line = d->store().lineOfPosition(d->caret);
        const qsizetype start = d->store().lineStart(line);
        const qsizetype col = d->caret - start;
        const qsizetype from = std::max<qsizetype>(0, col - window);
        const qsizetype to = std::min<qsizetype>(d->store().lineLength(line), col + window);
        if (query == Qt::ImSurroundingText)
            return d->store().lineSlice(line, from, to).toString();
        if (query == Qt::ImCursorPosition)
            return int(col - from);
        return int(std::clamp<qsizetype>(d->anchor - start, from, to) - from);
    }
    case Qt::ImCurrentSelection:
        return selText();
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextEdit::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    d->caretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (flash > 0)
        d->blink.start(flash / 2, this);
    viewport()->update();
}

void TextEdit::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    d->blink.stop();
    viewport()->update();
}

void TextEdit::scrollContentsBy(int dx, int dy)
{
    if (d->inRefresh)
        return;
    // While the bars wait to follow the view, the one that did not move
    // still shows an old place.
    if (dy != 0 || !d->barsPending)
        d->firstRow = verticalScrollBar()->value();
    if (dx != 0 || !d->barsPending)
        d->hOffset = horizontalScrollBar()->value();
    viewport()->update();
    updateMicroFocus();
}

void TextEdit::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        d->fontChanged();
    else if (event->type() == QEvent::PaletteChange) {
        d->forgetRowPictures();
        viewport()->update();
    }
}

void TextEdit::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == d->wrapTimer.timerId()) {
        d->wrapSlice();
        return;
    }
    if (event->timerId() == d->blink.timerId()) {
        d->caretOn = !d->caretOn;
        d->updateCaret();
        return;
    }
    if (event->timerId() == d->dragTimer.timerId()) {
        const QRect vr = viewport()->rect();
        if (d->dragPos.y() < vr.top())
            d->setFirstRow(d->firstRow - 1);
        else if (d->dragPos.y() > vr.bottom())
            d->setFirstRow(d->firstRow + 1);
        if (d->dragPos.x() < vr.left())
            d->hOffset = std::max(0, d->hOffset - int(d->widths.cell() * 4));
        else if (d->dragPos.x() > vr.right())
            d->hOffset += int(d->widths.cell() * 4);
        d->refresh();
        bool aff = false;
        const QPoint clamped(std::clamp(d->dragPos.x(), vr.left(), vr.right()),
                             std::clamp(d->dragPos.y(), vr.top(), vr.bottom()));
        d->setSelection(d->anchor, d->positionAt(clamped, &aff), false, aff);
        return;
    }
    QAbstractScrollArea::timerEvent(event);
}

bool TextEdit::event(QEvent *event)
{
    if (event->type() == Impl::showViewOnBarsEvent()) {
        if (d->barsPending)
            d->showViewOnBars();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Tab types a tab here; it does not move the focus.
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab)
            && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(ke);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Plain typing keys belong to the control, not to menu shortcuts.
        auto *ke = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers m = ke->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (m == Qt::NoModifier && !ke->text().isEmpty() && ke->text()[0].isPrint()) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

// ---- lines ----------------------------------------------------------------

qsizetype TextLines::count() const
{
    const auto &d = edit.d;
    const qsizetype total = d->wrap ? d->totalRows() : d->store().lineCount();
    return total - (d->trailingEmpty() ? 1 : 0);
}

QString TextLines::line(qsizetype i) const
{
    return lineView(i).toString();
}

QStringView TextLines::lineView(qsizetype i) const
{
    return lineView(i, 0, std::numeric_limits<qsizetype>::max());
}

QStringView TextLines::lineView(qsizetype i, qsizetype from, qsizetype to) const
{
    const auto &d = edit.d;
    if (i < 0)
        return QStringView();
    if (d->wrap) {
        if (i >= d->totalRows())
            return QStringView();
        qsizetype l, a, b;
        d->rowSpan(i, &l, &a, &b);
        from = std::clamp<qsizetype>(from, 0, b - a);
        to = std::clamp<qsizetype>(to, from, b - a);
        return d->store().lineSlice(l, a + from, a + to);
    }
    return d->store().lineSlice(i, from, to);
}

void TextLines::setLine(qsizetype i, const QString &text)
{
    const auto &d = edit.d;
    if (i < 0)
        return;
    qsizetype from, to;
    if (d->wrap) {
        if (i >= d->totalRows())
            return;
        qsizetype l, a, b;
        d->rowSpan(i, &l, &a, &b);
        const qsizetype ls = d->store().lineStart(l);
        from = ls + a;
        to = ls + b;
    } else {
        if (i >= d->store().lineCount())
            return;
        from = d->store().lineStart(i);
        to = from + d->store().lineLength(i);
    }
    d->replace(from, to, text, UndoOther);
}

void TextLines::clear() { edit.setText(QString()); }

void TextLines::beginUpdate()
{
    ++edit.d->updateLock;
}

void TextLines::endUpdate()
{
    auto &d = edit.d;
    if (d->updateLock > 0 && --d->updateLock == 0) {
        d->refresh();
        edit.viewport()->update();
    }
}

void TextLines::assign(const TextLines &other)
{
    if (&other == this)
        return;
    edit.setText(other.edit.text());
}
