#pragma once

#include "document/TextStore.h"

#include <QStringView>

#include <array>
#include <functional>
#include <vector>

// The screen lines (rows) of one view of a text: with word wrap on, a
// logical line is split into rows where it would cross the right edge of
// the view's formatting rectangle. Each view of a document keeps its own.
//
// Keyed by logical line: runs of lines (chunks), each with the row count of
// every line and the column where each of its rows starts, and running
// totals over the chunks, so that the row of a position, the line of a row
// and the row count are logarithmic. After every change of the text it
// follows the store's Edit, laying out only the lines the edit touched; an
// edit inside one line's text wraps that line again only from the row
// before the edit to where the rows agree with the old ones again.
class TextLayout
{
public:
    // Fills starts with the first index of every row of one logical line
    // (at least the 0 of the first).
    using RowCounter = std::function<void(QStringView line, std::vector<quint32> &starts)>;
    // Units [from, to) of the line being wrapped as one view, valid until
    // the next call.
    using LineSlice = std::function<QStringView(qsizetype from, qsizetype to)>;
    // Wraps one logical line of `length` units again from `from`, one of its
    // row starts, on: fills starts with the starts after it, up to and
    // including the first that agrees(start) accepts, where it may stop
    // (see CharWidths::wrapFrom). It reads the line through text, only as
    // far as it needs.
    using RowResumer = std::function<void(const LineSlice &text, qsizetype length, qsizetype from,
                                          const std::function<bool(qsizetype)> &agrees,
                                          std::vector<quint32> &starts)>;
    // Counts as a RowCounter does, and may be called from several threads
    // at once; false where it cannot count a line so (the RowCounter then
    // counts it on the calling thread).
    using SharedRowCounter = std::function<bool(QStringView line, std::vector<quint32> &starts)>;

    explicit TextLayout(const TextStore &text);

    // Lays out every line again; a large text (see
    // TextStore::parallelUnits) on several threads where shared is given.
    void layOut(const RowCounter &rows, const SharedRowCounter &shared = {});
    // Follows an edit the text has just had. With resume, an edit inside
    // one line's text is wrapped again from the row before it only. With
    // tailUnits, that wrap stops about that many units past the edit even
    // where its rows still differ from the old ones (a key at the start of
    // a line of millions of characters): the old rows after it stay, moved
    // with the text, as the line's tail, which waits to be wrapped again
    // (see wrapWaiting, wrapTailTo).
    void update(const TextStore::Edit &edit, const RowCounter &rows, const RowResumer &resume = {},
                qsizetype tailUnits = 0);

    // Counts as a SharedRowCounter does for the given texts (their
    // characters measured first), or empty where they are too small to share.
    using SharedCounting = std::function<SharedRowCounter(const std::vector<QStringView> &texts)>;
    // The width or the font of the rows changed: every line waits to be
    // wrapped again. Its old rows stand meanwhile: they still cut each line
    // into rows, only not where the new width would, so every query stays
    // consistent. wrapLines and wrapWaiting wrap the waiting lines, a chunk
    // at a time; edits wrap the lines they touch at once. Unwrapped (no
    // wrapping any more), every line becomes one row at once and only what
    // the counter finds besides (the widest line) waits.
    void restyle(bool unwrapped);
    // No line waits to be wrapped again.
    bool settled() const;
    // Wraps again at once the waiting chunks holding lines [first, last];
    // false where none waited.
    bool wrapLines(qsizetype first, qsizetype last, const RowCounter &rows, const SharedCounting &shared = {});
    // Wraps again waiting chunks, those nearest line `near` first, of about
    // `units` units of text together (at least one); false when none waits
    // any more.
    // A line's tail waits last; resume wraps it.
    bool wrapWaiting(qsizetype near, qsizetype units, const RowCounter &rows, const SharedCounting &shared,
                     const RowResumer &resume);
    // Wraps a waiting tail at once as far as row `row` (and a little on),
    // where it lies past the tail's start; false where nothing changed.
    bool wrapTailTo(qsizetype row, const RowResumer &resume);

    qsizetype rowCount() const;
    qsizetype lineRows(qsizetype line) const;
    qsizetype firstRowOfLine(qsizetype line) const;
    // The logical line holding row `row`; *sub receives the row's index
    // within that line.
    qsizetype lineOfRow(qsizetype row, qsizetype *sub) const;
    // Row of a position (a position at a wrap point belongs to the lower
    // row), with its logical line, column and index within the line.
    qsizetype rowOfPosition(qsizetype p, qsizetype *line = nullptr, qsizetype *col = nullptr,
                            qsizetype *sub = nullptr) const;
    // Logical line and column range [from, to) of a row.
    void rowSpan(qsizetype row, qsizetype *line, qsizetype *from, qsizetype *to, qsizetype *sub = nullptr) const;
    qsizetype rowStartPosition(qsizetype row) const;
    // Column where row `sub` of a logical line starts.
    qsizetype rowStartColumn(qsizetype line, qsizetype sub) const;

    // A number that changes with every change of the text or of its rows,
    // for results kept between queries.
    quint64 generation() const { return changes; }

private:
    // A run of lines: rowEnd[k] rows for its lines 0..k, and the column of
    // every row's start (each line's first is 0), one line after the other.
    struct Chunk
    {
        std::vector<quint32> rowEnd;
        std::vector<quint32> rowCol;
        quint32 wrapped = 0; // the restyle its rows were wrapped after (see wrapGeneration)
        qsizetype lines() const { return qsizetype(rowEnd.size()); }
        qsizetype rows() const { return qsizetype(rowCol.size()); }
        qsizetype firstRow(qsizetype k) const { return k > 0 ? qsizetype(rowEnd[size_t(k - 1)]) : 0; }
    };
    struct Sums
    {
        qsizetype lines = 0, rows = 0;
    };
    // Rows of a run of lines: count per line, and the columns of their
    // starts one after the other.
    struct Rows
    {
        std::vector<quint32> count;
        std::vector<quint32> col;
    };

    // Lines [first, first + count) become the lines of data.
    void splice(qsizetype first, qsizetype count, const Rows &data);
    void copyRows(qsizetype line, Rows &out) const;
    // The rows of `line` after its columns [e1, e2) became `inserted` units
    // of text without breaks, from the row before the edit on.
    void rewrapLine(qsizetype line, qsizetype e1, qsizetype e2, qsizetype inserted, const RowCounter &rows,
                    const RowResumer &resume, qsizetype tailUnits);
    // Row starts [at, at + removed) of line k of chunk ci give way to
    // starts[0, fresh); the chunk's later row ends follow.
    void replaceStarts(qsizetype ci, qsizetype k, qsizetype at, qsizetype removed, const std::vector<quint32> &starts,
                       qsizetype fresh);
    // Wraps the tail on from its start for about `units` units, or until
    // its rows agree with the ones there.
    void wrapTail(qsizetype units, const RowResumer &resume);
    // Chunks of at most about this many lines, so that an edit that adds or
    // removes lines moves little.
    static constexpr qsizetype ChunkLines = 4096;
    // The chunk holding line (byRows: row) v, and the totals before it.
    qsizetype locate(bool byRows, qsizetype v, Sums *before) const;
    void ensureFlat() const
    {
        if (flatValid != qsizetype(chunks.size()) || flat.size() != chunks.size() + 1)
            refreshFlat();
    }
    void refreshFlat() const;
    void changed();
    // Rows of n lines, line(k) giving line k's text, into out (as
    // rows or, where given, shared counts them); false where shared could
    // not count one.
    template<typename LineAt>
    static bool countRows(const LineAt &line, qsizetype n, const RowCounter *rows, const SharedRowCounter *shared,
                          std::vector<quint32> &scratch, Chunk &out);
    // Wraps the chunks `which` (increasing) again at the present width.
    void wrapChunks(const std::vector<qsizetype> &which, const RowCounter &rows, const SharedCounting &shared);
    bool waiting(const Chunk &c) const { return c.wrapped != wrapGeneration; }
    bool chunksSettled() const;
    // Row (within the line) whose start is the tail's.
    qsizetype tailRow() const;

    const TextStore &store;
    std::vector<Chunk> chunks;
    mutable std::vector<Sums> flat{Sums()};
    mutable qsizetype flatValid = 0; // flat[0..flatValid] are right
    mutable qsizetype lastChunk = 0;  // where the last query landed (a hint only)
    // The line and the row (within their chunk) where the last query
    // inside a chunk's tables landed: hints only, checked before use.
    mutable qsizetype nearLine = 0;
    mutable qsizetype nearRow = 0;

    // The last row queries by position: a caret and a selection are asked
    // about again and again between two changes (repaint, scrolling, the
    // caret's place, the status). Forgotten at every change. Each also
    // answers for the other positions of its row, [from, to): a
    // selection's two ends mostly share one.
    struct RowQuery
    {
        qsizetype p = -1, row = 0, line = 0, col = 0, sub = 0;
        qsizetype from = 0, to = 0;
    };
    mutable std::array<RowQuery, 4> rowQueries{};
    mutable unsigned nextRowQuery = 0;
    quint64 changes = 0;
    // Counts the restyles: a chunk whose `wrapped` differs waits to be
    // wrapped again. someWaiting: some chunk may (settled() looks).
    quint32 wrapGeneration = 0;
    mutable bool someWaiting = false;
    // A line whose rows from column `from` on wait: `from` is a row start
    // of the wrap at the present width, and the rows after it are old ones
    // moved with the text. Each of those is the wrap of the text from its
    // own start, so where the wrap from `from` meets one of their starts,
    // the rest of the line is right. line < 0: none.
    struct Tail
    {
        qsizetype line = -1, from = 0;
    };
    Tail tail;
    // How far a tail is wrapped at a time where a query needs its rows.
    static constexpr qsizetype TailSliceUnits = 65536;
};
