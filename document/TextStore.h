#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <vector>

// The text of a document: logical lines, each with its own break (CR LF,
// LF, CR; the last line has none). How the lines are shown (screen lines)
// is each view's own business (TextLayout); an edit tells the views what it
// changed (Edit).
//
// Positions count one per character and one per line break. The text lives
// in blocks of a few ten thousand UTF-16 units, cut at line boundaries; a
// block holds its text including the breaks and the unit and position
// offset of each line. Prefix-sum trees over the blocks give positions and
// line numbers in O(log n). After setText every block is a slice of the one
// buffer it was given, so holding a document costs little more than its
// UTF-16 text; a block copies its slice when it is first edited.
class TextStore
{
public:
    // What one replace changed, in the terms a view's layout needs: lines
    // [firstLine, firstLine + oldLines) of the text before became lines
    // [firstLine, firstLine + newLines) of the text after; every other line
    // has the text it had.
    struct Edit
    {
        qsizetype from = 0;     // where the edit starts (widened, see widenToBreaks)
        qsizetype removed = 0;  // positions of the old text
        qsizetype inserted = 0; // positions of the new text
        qsizetype newEnd = 0;   // where the new text ends, counted from the given from
        qsizetype firstLine = 0;
        qsizetype oldLines = 1;
        qsizetype newLines = 1;
        // An edit inside one line's text (no break in the old text or the
        // new): columns [column, column + removed) became `inserted` units.
        bool inLine = false;
        qsizetype column = 0;
        // With oldLines == newLines: unchanged[i] is true where line
        // firstLine + i kept its text (a replacement of many pieces); empty
        // when not known.
        std::vector<bool> unchanged;
        bool wholeText = false; // the whole text was replaced (setText)
    };

    // The lines of one storage block, for laying out many lines at once.
    // Valid until the next change; several threads may read them together
    // (lineRuns moves every block's gap out of its text first).
    struct LineRun
    {
        qsizetype firstLine = 0;
        qsizetype lines = 0;
        const QChar *text = nullptr;
        const quint32 *ustart = nullptr;
        const quint32 *pstart = nullptr;
        qsizetype positions = 0;
        bool finalLine = false;
        // Line k's text without its break.
        QStringView line(qsizetype k) const
        {
            const qsizetype end = k + 1 < lines ? qsizetype(pstart[k + 1]) : positions;
            const bool hasBreak = !(finalLine && k + 1 == lines);
            return QStringView(text + ustart[k], end - pstart[k] - (hasBreak ? 1 : 0));
        }
    };

    // Blocks of about this many UTF-16 units: large enough that the trees
    // stay small, small enough that an edit inside a block moves little
    // memory.
    static constexpr qsizetype DefaultBlockUnits = 65536;

    explicit TextStore(qsizetype blockUnits = DefaultBlockUnits);

    // Cuts the text again into blocks of about `units` units (at least 1).
    // Tests use small blocks, so that edits meet block boundaries everywhere.
    void setBlockUnits(qsizetype units);
    qsizetype blockUnits() const { return blockSize; }

    // Texts of at least this many units are cut into lines on several
    // threads (where onThreads says so); the result is the same as on one.
    // Tests lower it, so that small texts take that path.
    static constexpr qsizetype DefaultParallelUnits = 1 << 20;
    void setParallelUnits(qsizetype units) { parallelFrom = std::max<qsizetype>(1, units); }
    qsizetype parallelUnits() const { return parallelFrom; }

    void setText(QString text, bool onThreads = false);
    QString text() const;
    QString textRange(qsizetype from, qsizetype to) const; // positions, raw breaks

    // Inline: nearly every query asks.
    qsizetype positions() const { return tree.total().pos; }
    qsizetype lineCount() const { return tree.total().lines; } // logical lines, the last (possibly empty) one included

    qsizetype lineStart(qsizetype line) const; // position of the line's first character
    qsizetype lineOfPosition(qsizetype p) const;
    // The same with the line's first position and its length (without the
    // break), found in one step.
    qsizetype locateLine(qsizetype p, qsizetype *start, qsizetype *length) const;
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

    // Every block's lines, in order (see LineRun).
    std::vector<LineRun> lineRuns() const;

    // Replaces positions [from, to) with raw text (any breaks). The edit is
    // first widened as widenToBreaks says. An edit inside one line's text
    // (no break in it or in what it replaces) shifts that line's tables
    // only, so the cost of a keystroke does not grow with the length of its
    // line.
    Edit replace(qsizetype from, qsizetype to, QStringView raw);
    // A CR followed by an LF is one break. Where the new text would bring a
    // lone CR before the edit and an LF at its start together (or a CR at its
    // end and an LF after it), the edit takes that break in: [from - 1, to)
    // with "\r" + raw, or [from, to + 1) with raw + "\n". The result is the
    // same text, but the edit's new text then occupies exactly
    // positionsOf(raw) positions and its old text is a whole range of the
    // old one, so that undoing it gives back exactly the text before.
    // from and to must lie in 0..positions(), from <= to.
    void widenToBreaks(qsizetype &from, qsizetype &to, QString &raw) const;
    static qsizetype positionsOf(QStringView raw);

    // A number that changes with every change of the text, for results
    // kept between queries.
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

        qsizetype lines() const { return qsizetype(ustart.size()); }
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

    // Sums over blocks: positions and logical lines together, so that one
    // walk of the tree finds a block and both offsets.
    struct Sums
    {
        qsizetype pos = 0, lines = 0;
        qsizetype get(int key) const { return key == 0 ? pos : lines; }
    };
    enum Key { ByPosition = 0, ByLine = 1 };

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
    // The block holding line (clamped to the lines), the line's index k in
    // it and the sums before the block: what every per-line query starts with.
    const Block &lineBlock(qsizetype line, qsizetype *k, Sums *before) const;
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
    // The line (within its block) where the last query inside a block's
    // tables landed: a hint only, checked before use.
    mutable qsizetype nearLine = 0;
    quint64 changes = 0;
    void forgetQueries() { ++changes; }
};
