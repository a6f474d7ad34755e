#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

// The text of the control: logical lines, each with its own break (CR LF,
// LF, CR; the last line has none), and the number of screen lines of each.
//
// Positions count one per character and one per line break. The text lives
// in blocks of a few ten thousand UTF-16 units, cut at line boundaries; a
// block holds its text including the breaks, the unit and position offset of
// each line and the running count of screen lines. Prefix-sum trees over the
// blocks give positions, line numbers and screen-line numbers in O(log n).
// After setText every block is a slice of the one buffer it was given, so
// holding a document costs little more than its UTF-16 text; a block copies
// its slice when it is first edited.
class TextStore
{
public:
    // Fills starts with the first index of every screen line of one logical
    // line (at least the 0 of the first).
    using RowCounter = std::function<void(QStringView line, std::vector<quint32> &starts)>;
    // Units [from, to) of the line being wrapped as one view, valid until
    // the next call.
    using LineSlice = std::function<QStringView(qsizetype from, qsizetype to)>;
    // Wraps one logical line of `length` units again from `from`, one of its
    // screen-line starts, on: fills starts with the starts after it, up to
    // and including the first that agrees(start) accepts, where it may stop
    // (see CharWidths::wrapFrom). It reads the line through text, only as
    // far as it needs.
    using RowResumer = std::function<void(const LineSlice &text, qsizetype length, qsizetype from,
                                          const std::function<bool(qsizetype)> &agrees,
                                          std::vector<quint32> &starts)>;

    // Counts as a RowCounter does, and may be called from several threads
    // at once; false where it cannot count a line so (the RowCounter then
    // counts it on the calling thread).
    using SharedRowCounter = std::function<bool(QStringView line, std::vector<quint32> &starts)>;

    // Blocks of about this many UTF-16 units: large enough that the trees
    // stay small, small enough that an edit inside a block moves little
    // memory.
    static constexpr qsizetype DefaultBlockUnits = 65536;

    explicit TextStore(qsizetype blockUnits = DefaultBlockUnits);

    // Cuts the text again into blocks of about `units` units (at least 1).
    // Tests use small blocks, so that edits meet block boundaries everywhere.
    void setBlockUnits(qsizetype units, const RowCounter &rows);
    qsizetype blockUnits() const { return blockSize; }

    // Texts of at least this many units are cut into lines and counted on
    // several threads (where a shared counter is given); the result is the
    // same as on one. Tests lower it, so that small texts take that path.
    static constexpr qsizetype DefaultParallelUnits = 1 << 20;
    void setParallelUnits(qsizetype units) { parallelFrom = std::max<qsizetype>(1, units); }

    void setText(QString text, const RowCounter &rows, const SharedRowCounter &shared = {});
    QString text() const;
    QString textRange(qsizetype from, qsizetype to) const; // positions, raw breaks

    // Inline: nearly every query asks.
    qsizetype positions() const { return tree.total().pos; }
    qsizetype lineCount() const { return tree.total().lines; } // logical lines, the last (possibly empty) one included
    qsizetype rowCount() const { return tree.total().rows; }   // screen lines of all logical lines

    qsizetype lineStart(qsizetype line) const; // position of the line's first character
    qsizetype lineOfPosition(qsizetype p) const;
    // The line's text without its break; valid until the next change or the
    // next view of text that overlaps it (a view may move the gap an edit
    // left in the text; views of separate ranges stay valid together). For
    // a long line, lineSlice and unitAt cost less.
    QStringView lineText(qsizetype line) const;
    // Columns [from, to) of the line's text (clamped to it); valid as
    // lineText's view. Costs what it covers, not the line's length.
    QStringView lineSlice(qsizetype line, qsizetype from, qsizetype to) const;
    // The unit at position p: a character, the first unit of a break, or
    // QChar() at the end.
    QChar unitAt(qsizetype p) const;
    // Characters of the line's break (0, 1 or 2 units; 0 only for the last line).
    QStringView lineBreak(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const;
    // The raw text (breaks as they are) from the start of a line to the end
    // of the storage block holding it, for scans that need no line structure;
    // valid until the next change. *next receives the first line after it.
    // No line is ever cut: an occurrence of a text without breaks lies in one.
    QStringView rawLinesFrom(qsizetype line, qsizetype *next) const;
    // The position of the character `index` units after the start of a line,
    // within what rawLinesFrom(line) gives (never inside a break).
    qsizetype positionInRawLines(qsizetype line, qsizetype index) const;

    qsizetype lineRows(qsizetype line) const;
    qsizetype firstRowOfLine(qsizetype line) const;
    // The logical line holding screen line row; *sub receives the row's index
    // within that line.
    qsizetype lineOfRow(qsizetype row, qsizetype *sub) const;

    // Screen line of a position (a position at a wrap point belongs to the
    // lower line), with its logical line, column and index within the line.
    qsizetype rowOfPosition(qsizetype p, qsizetype *line = nullptr, qsizetype *col = nullptr,
                            qsizetype *sub = nullptr) const;
    // Logical line and column range [from, to) of a screen line.
    void rowSpan(qsizetype row, qsizetype *line, qsizetype *from, qsizetype *to,
                 qsizetype *sub = nullptr) const;
    qsizetype rowStartPosition(qsizetype row) const;
    // Column where screen line `sub` of a logical line starts.
    qsizetype rowStartColumn(qsizetype line, qsizetype sub) const;

    // Replaces positions [from, to) with raw text (any breaks), re-counting the
    // screen lines of the lines it touched only. The edit is first widened as
    // widenToBreaks says. Returns where the new text ends, counted from the
    // given from. With resume, an edit inside one line's text (no break in
    // it or in what it replaces) wraps that line again only from the screen
    // line before the edit to where the screen lines agree with the old ones
    // again, and its line tables are shifted, not parsed again: the cost of
    // a keystroke does not grow with the length of its line.
    qsizetype replace(qsizetype from, qsizetype to, QStringView raw, const RowCounter &rows,
                      const RowResumer &resume = {});
    // A CR followed by an LF is one break. Where the new text would bring a
    // lone CR before the edit and an LF at its start together (or a CR at its
    // end and an LF after it), the edit takes that break in: [from - 1, to)
    // with "\r" + raw, or [from, to + 1) with raw + "\n". The result is the
    // same text, but the edit's new text then occupies exactly
    // positionsOf(raw) positions and its old text is a whole range of the
    // old one, so that undoing it gives back exactly the text before.
    // from and to must lie in 0..positions(), from <= to.
    void widenToBreaks(qsizetype &from, qsizetype &to, QString &raw) const;
    // Counts the screen lines of every line again.
    void recount(const RowCounter &rows, const SharedRowCounter &shared = {});

    static qsizetype positionsOf(QStringView raw);

    // A number that changes with every change of the text or of its screen
    // lines, for results kept between queries.
    quint64 generation() const { return changes; }

private:
    // A block's text is units [0, gapAt) and [gapAt, units) of the line
    // structure, with gapLen unused units between them in buf: an edit
    // moves the gap to itself and fills it, so it moves only the text
    // between the last edit and this one, not the rest of the block (a line
    // of megabytes is one block). A view that needs the text across the gap
    // moves the gap out of it, to the nearer end. A block slicing a shared
    // buffer (after setText) has no gap; its first edit copies it.
    struct Block
    {
        mutable QString buf;
        qsizetype base = 0;
        qsizetype units = 0;
        qsizetype positions = 0;
        mutable qsizetype gapAt = 0;
        qsizetype gapLen = 0;
        std::vector<quint32> ustart; // unit offset of each line
        std::vector<quint32> pstart; // position offset of each line
        std::vector<quint32> rowEnd;   // screen lines of lines 0..k
        std::vector<quint32> rowStart; // position offset of each screen line

        qsizetype lines() const { return qsizetype(ustart.size()); }
        qsizetype rows() const { return qsizetype(rowStart.size()); }
        qsizetype lineEndUnit(qsizetype k) const { return k + 1 < lines() ? ustart[k + 1] : units; }
        bool finalLine = false; // holds the document's last line, which has no break
        bool hasBreak(qsizetype k) const { return !(finalLine && k + 1 == lines()); }
        // Computed from the tables alone, so that queries never touch the text.
        qsizetype textLength(qsizetype k) const { return linePositions(k) - (hasBreak(k) ? 1 : 0); }
        int breakUnits(qsizetype k) const { return int(lineEndUnit(k) - ustart[size_t(k)] - textLength(k)); }
        qsizetype linePositions(qsizetype k) const
        {
            return (k + 1 < lines() ? qsizetype(pstart[k + 1]) : positions) - pstart[k];
        }

        QChar unit(qsizetype u) const { return buf.constData()[base + u + (u >= gapAt ? gapLen : 0)]; }
        // Units [u1, u2) as one view (the gap moves out of them if need be).
        QStringView view(qsizetype u1, qsizetype u2) const;
        void appendTo(QString &out, qsizetype u1, qsizetype u2) const;
        void moveGap(qsizetype to) const;
        bool ownsBuffer() const
        {
            return base == 0 && buf.size() == units + gapLen && buf.isDetached();
        }
        // Units [u1, u2) become raw; true when the block had to leave a
        // shared buffer for one of its own.
        bool splice(qsizetype u1, qsizetype u2, QStringView raw);
        // A buffer of the block's own with `gap` free units at `at`, where
        // raw is put first in place of units [at, skip).
        void reallocate(qsizetype at, qsizetype skip, QStringView raw, qsizetype gap);
    };

    // Sums over blocks: positions, logical lines and screen lines together,
    // so that one walk of the tree finds a block and all three offsets.
    struct Sums
    {
        qsizetype pos = 0, lines = 0, rows = 0;
        qsizetype get(int key) const { return key == 0 ? pos : key == 1 ? lines : rows; }
    };
    enum Key { ByPosition = 0, ByLine = 1, ByRow = 2 };

    class Fenwick
    {
    public:
        void build(const std::vector<Sums> &values);
        void add(qsizetype i, const Sums &delta);
        Sums prefix(qsizetype i) const; // sums of [0, i)
        const Sums &total() const { return sum; }
        // The index i with prefix(i) <= v < prefix(i + 1) in the key's sums,
        // clamped to size-1; *before receives prefix(i).
        qsizetype find(int key, qsizetype v, Sums *before) const;

    private:
        std::vector<Sums> tree;
        Sums sum;
        qsizetype top = 1;
    };

    // Which sides of an edit widenToBreaks widens.
    void breaksJoined(qsizetype from, qsizetype to, QStringView raw, bool *before, bool *after) const;
    // Unit offset in block b of its position offset rel (0..positions; rel
    // at the block's end gives its units, after the last break).
    static qsizetype unitOf(const Block &b, qsizetype k, qsizetype rel);

    // Returns the positions of raw.
    static qsizetype parse(QStringView raw, bool last, std::vector<quint32> &ustart,
                           std::vector<quint32> &pstart);
    // parse() of a large text in pieces on several threads.
    qsizetype parseLines(QStringView raw, bool last, std::vector<quint32> &ustart,
                         std::vector<quint32> &pstart) const;
    // Counts the screen lines of a block's lines with shared (when given)
    // or rows into tables like the block's own; false where shared could not.
    static bool countBlockRows(const Block &b, const RowCounter &rows, const SharedRowCounter *shared,
                               std::vector<quint32> &scratch, std::vector<quint32> &rowStart,
                               std::vector<quint32> &rowEnd);
    // Cuts raw text (a slice of buf) into blocks of about the block size;
    // onThreads: a large text's lines are found on several threads (a load
    // only: the memory the threads allocate stays in their own pools of the
    // allocator, which an edit's is not to do).
    void makeBlocks(const QString &buf, qsizetype from, qsizetype units, bool last,
                    std::vector<Block> &out, bool onThreads = false) const;
    void rebuildTrees();
    // A buffer that the blocks still slicing it use less than half of is
    // given back: those blocks copy their slices (an edit over most of a
    // loaded text must not keep all of the old text alive).
    void releaseSparseBuffers();
    void updateTrees(qsizetype b, const Block &before);
    qsizetype blockOfPosition(qsizetype p, Sums *before = nullptr) const;
    qsizetype blockOfLine(qsizetype line, Sums *before = nullptr) const;
    // Screen lines of a run of logical lines: count per line and the starts
    // relative to each line's start, one after the other.
    struct RowData
    {
        std::vector<quint32> count;
        std::vector<quint32> rel;
    };
    static void copyRows(const Block &b, qsizetype k, RowData &out);
    // The screen lines of line k of b after its text [e1, e2) (columns)
    // became `inserted` units of text without breaks, from the screen line
    // before the edit on (rows: the whole line when resume is empty).
    static void rewrapAfterEdit(Block &b, qsizetype k, qsizetype e1, qsizetype e2, qsizetype inserted,
                                const RowCounter &rows, const RowResumer &resume,
                                std::vector<quint32> &scratch);
    static void countRows(QStringView line, const RowCounter &rows, std::vector<quint32> &scratch,
                          RowData &out);
    // Gives blocks[from..] their rows from data, in order.
    static void applyRows(std::vector<Block>::iterator first, std::vector<Block>::iterator last,
                          const RowData &data);

    // The block containing v in the key's sums, and the sums before it.
    qsizetype locate(int key, qsizetype v, Sums *before) const;
    // Inline: every query asks, and the running totals are mostly right.
    void ensureFlat() const
    {
        if (flatValid != qsizetype(blocks.size()) || flat.size() != blocks.size() + 1)
            refreshFlat();
    }
    void refreshFlat() const;

    qsizetype blockSize;
    qsizetype parallelFrom = DefaultParallelUnits;
    std::vector<Block> blocks;
    Fenwick tree;
    // The same sums as running totals (flat[b]: before block b), for
    // queries: a guess from the proportion and a short walk find a block in
    // a cache line or two. Refreshed from the first changed block on, at the
    // next query after an edit.
    mutable std::vector<Sums> flat{Sums()};
    mutable qsizetype flatValid = 0; // flat[0..flatValid] are right
    mutable qsizetype lastBlock = 0; // where the last query landed (a hint only)
    // The line and the screen line (within their block) where the last
    // query inside a block's tables landed: hints only, checked before use.
    mutable qsizetype nearLine = 0;
    mutable qsizetype nearRow = 0;

    // The last screen-line queries by position: a caret and a selection are
    // asked about again and again between two changes (repaint, scrolling,
    // the caret's place, the status). Forgotten at every change. Each also
    // answers for the other positions of its screen line, [from, to): a
    // selection's two ends mostly share one.
    struct RowQuery
    {
        qsizetype p = -1, row = 0, line = 0, col = 0, sub = 0;
        qsizetype from = 0, to = 0;
    };
    mutable std::array<RowQuery, 4> rowQueries{};
    mutable unsigned nextRowQuery = 0;
    quint64 changes = 0;
    void forgetQueries();
};
