#include "textview/TextLayout.h"

#include "document/SortedTable.h"
#include "platform/ParallelWork.h"

#include <algorithm>
#include <limits>

TextLayout::TextLayout(const TextStore &text) : store(text)
{
    layOut([](QStringView, std::vector<quint32> &starts) { starts.assign(1, 0); });
}

void TextLayout::changed()
{
    ++changes;
    for (RowQuery &q : rowQueries)
        q.p = -1;
}

template<typename LineAt>
bool TextLayout::countRows(const LineAt &line, qsizetype n, const RowCounter *rows, const SharedRowCounter *shared,
                           std::vector<quint32> &scratch, Chunk &out)
{
    out.rowEnd.resize(size_t(n));
    out.rowCol.clear();
    out.rowCol.reserve(size_t(n + n / 2));
    quint32 acc = 0;
    for (qsizetype k = 0; k < n; ++k) {
        const QStringView text = line(k);
        if (rows)
            (*rows)(text, scratch);
        else if (!(*shared)(text, scratch))
            return false;
        out.rowCol.insert(out.rowCol.end(), scratch.begin(), scratch.end());
        acc += quint32(scratch.size());
        out.rowEnd[size_t(k)] = acc;
    }
    return true;
}

void TextLayout::layOut(const RowCounter &rows, const SharedRowCounter &shared)
{
    changed();
    const std::vector<TextStore::LineRun> runs = store.lineRuns();
    const qsizetype n = qsizetype(runs.size());
    chunks.clear();
    chunks.resize(size_t(n));
    for (Chunk &c : chunks)
        c.wrapped = wrapGeneration;
    someWaiting = false;
    tail = Tail();
    auto count = [](const TextStore::LineRun &run, const RowCounter *rows, const SharedRowCounter *shared,
                    std::vector<quint32> &scratch, Chunk &out) {
        return countRows([&run](qsizetype k) { return run.line(k); }, run.lines, rows, shared, scratch, out);
    };
    std::vector<quint32> scratch;
    if (shared && store.positions() >= store.parallelUnits() && n > 1 && parallelThreads() > 1) {
        // Each run on whichever thread takes it; the runs the shared counter
        // could not count are counted here afterwards. The rows found on the
        // threads are copied here into the chunks: memory that other threads
        // allocate stays in their own pools of the allocator, which
        // long-lived tables there would keep.
        std::vector<Chunk> found(static_cast<size_t>(n));
        std::vector<char> counted(size_t(n), 0);
        runInParallel(n, [&](qsizetype i) {
            thread_local std::vector<quint32> starts;
            counted[size_t(i)] = count(runs[size_t(i)], nullptr, &shared, starts, found[size_t(i)]);
        });
        for (qsizetype i = 0; i < n; ++i) {
            Chunk &c = chunks[size_t(i)];
            if (counted[size_t(i)]) {
                c.rowEnd.assign(found[size_t(i)].rowEnd.begin(), found[size_t(i)].rowEnd.end());
                c.rowCol.assign(found[size_t(i)].rowCol.begin(), found[size_t(i)].rowCol.end());
            } else {
                count(runs[size_t(i)], &rows, nullptr, scratch, c);
            }
            found[size_t(i)] = Chunk();
        }
    } else {
        for (qsizetype i = 0; i < n; ++i)
            count(runs[size_t(i)], &rows, nullptr, scratch, chunks[size_t(i)]);
    }
    flatValid = 0;
    lastChunk = 0;
}

// ---- Wrapping again after a restyle ---------------------------------------

void TextLayout::restyle(bool unwrapped)
{
    changed();
    ++wrapGeneration;
    someWaiting = true;
    tail = Tail(); // its chunk waits whole
    if (!unwrapped)
        return;
    for (Chunk &c : chunks) {
        if (c.rows() == c.lines())
            continue;
        c.rowCol.assign(size_t(c.lines()), 0u);
        for (size_t k = 0; k < c.rowEnd.size(); ++k)
            c.rowEnd[k] = quint32(k + 1);
    }
    flatValid = 0;
}

bool TextLayout::settled() const
{
    return tail.line < 0 && chunksSettled();
}

bool TextLayout::chunksSettled() const
{
    if (!someWaiting)
        return true;
    for (const Chunk &c : chunks)
        if (waiting(c))
            return false;
    someWaiting = false;
    return true;
}

bool TextLayout::wrapLines(qsizetype first, qsizetype last, const RowCounter &rows, const SharedCounting &shared)
{
    if (chunksSettled())
        return false;
    const qsizetype lines = store.lineCount();
    first = std::clamp<qsizetype>(first, 0, lines - 1);
    last = std::clamp<qsizetype>(last, first, lines - 1);
    Sums before;
    const qsizetype c1 = locate(false, first, &before);
    const qsizetype c2 = locate(false, last, &before);
    std::vector<qsizetype> which;
    for (qsizetype c = c1; c <= c2; ++c)
        if (waiting(chunks[size_t(c)]))
            which.push_back(c);
    if (which.empty())
        return false;
    wrapChunks(which, rows, shared);
    return true;
}

bool TextLayout::wrapWaiting(qsizetype near, qsizetype units, const RowCounter &rows, const SharedCounting &shared,
                             const RowResumer &resume)
{
    if (chunksSettled()) {
        // One thread wraps a tail: a slice of it is smaller.
        if (tail.line >= 0)
            wrapTail(std::min(units, 4 * TailSliceUnits), resume);
        return !settled();
    }
    ensureFlat();
    Sums before;
    const qsizetype n = qsizetype(chunks.size());
    const qsizetype start = locate(false, std::clamp<qsizetype>(near, 0, store.lineCount() - 1), &before);
    auto unitsOf = [this, n](qsizetype c) {
        const qsizetype end = c + 1 < n ? store.lineStart(flat[size_t(c + 1)].lines) : store.positions();
        return end - store.lineStart(flat[size_t(c)].lines);
    };
    // Outwards from the chunk of `near`, the one after it first: the view
    // mostly moves down.
    std::vector<qsizetype> which;
    qsizetype taken = 0;
    for (qsizetype d = 0; (start + d < n || start - d > 0) && (which.empty() || taken < units); ++d) {
        for (const qsizetype c : {start + d, start - d - 1}) {
            if (c < 0 || c >= n || !waiting(chunks[size_t(c)]) || (!which.empty() && taken >= units))
                continue;
            which.push_back(c);
            taken += unitsOf(c);
        }
    }
    std::sort(which.begin(), which.end());
    if (!which.empty())
        wrapChunks(which, rows, shared);
    return !settled();
}

void TextLayout::wrapChunks(const std::vector<qsizetype> &which, const RowCounter &rows,
                            const SharedCounting &shared)
{
    changed();
    ensureFlat();
    // Every line of the chunks as a view, found here: the threads only read
    // the text, never look anything up in the store.
    const std::vector<TextStore::LineRun> runs = store.lineRuns();
    std::vector<QStringView> lines;
    std::vector<size_t> firstLine;
    firstLine.reserve(which.size() + 1);
    for (const qsizetype c : which) {
        firstLine.push_back(lines.size());
        const qsizetype l0 = flat[size_t(c)].lines, count = chunks[size_t(c)].lines();
        auto run = std::upper_bound(runs.begin(), runs.end(), l0, [](qsizetype l, const TextStore::LineRun &r) {
                       return l < r.firstLine;
                   }) - 1;
        for (qsizetype l = l0; l < l0 + count; ++l) {
            while (l >= run->firstLine + run->lines)
                ++run;
            lines.push_back(run->line(l - run->firstLine));
        }
    }
    firstLine.push_back(lines.size());
    const qsizetype n = qsizetype(which.size());
    auto lineAt = [&](qsizetype i) {
        const QStringView *first = lines.data() + firstLine[size_t(i)];
        return [first](qsizetype k) { return first[k]; };
    };
    auto linesOf = [&](qsizetype i) { return qsizetype(firstLine[size_t(i) + 1] - firstLine[size_t(i)]); };
    const SharedRowCounter counter = shared && parallelThreads() > 1 ? shared(lines) : SharedRowCounter();
    std::vector<quint32> scratch;
    if (counter) {
        // As layOut does: counted on the threads, copied here.
        std::vector<Chunk> found(static_cast<size_t>(n));
        std::vector<char> counted(size_t(n), 0);
        runInParallel(n, [&](qsizetype i) {
            thread_local std::vector<quint32> starts;
            counted[size_t(i)] = countRows(lineAt(i), linesOf(i), nullptr, &counter, starts, found[size_t(i)]);
        });
        for (qsizetype i = 0; i < n; ++i) {
            Chunk &c = chunks[size_t(which[size_t(i)])];
            if (counted[size_t(i)]) {
                c.rowEnd.assign(found[size_t(i)].rowEnd.begin(), found[size_t(i)].rowEnd.end());
                c.rowCol.assign(found[size_t(i)].rowCol.begin(), found[size_t(i)].rowCol.end());
            } else {
                countRows(lineAt(i), linesOf(i), &rows, nullptr, scratch, c);
            }
            found[size_t(i)] = Chunk();
        }
    } else {
        for (qsizetype i = 0; i < n; ++i)
            countRows(lineAt(i), linesOf(i), &rows, nullptr, scratch, chunks[size_t(which[size_t(i)])]);
    }
    for (const qsizetype c : which) {
        chunks[size_t(c)].wrapped = wrapGeneration;
        const qsizetype l0 = flat[size_t(c)].lines;
        if (tail.line >= l0 && tail.line < l0 + chunks[size_t(c)].lines())
            tail = Tail();
    }
    flatValid = std::min(flatValid, which.front());
}

void TextLayout::refreshFlat() const
{
    const qsizetype n = qsizetype(chunks.size());
    if (qsizetype(flat.size()) != n + 1) {
        flat.resize(size_t(n + 1));
        flatValid = 0;
    }
    for (qsizetype c = flatValid; c < n; ++c) {
        const Sums &p = flat[size_t(c)];
        flat[size_t(c + 1)] = {p.lines + chunks[size_t(c)].lines(), p.rows + chunks[size_t(c)].rows()};
    }
    flatValid = n;
}

qsizetype TextLayout::locate(bool byRows, qsizetype v, Sums *before) const
{
    ensureFlat();
    const qsizetype n = qsizetype(chunks.size());
    auto key = [byRows](const Sums &s) { return byRows ? s.rows : s.lines; };
    // Queries come in runs on one stretch of text: the chunk of the last
    // query first.
    const qsizetype h = lastChunk;
    if (h < n && key(flat[size_t(h)]) <= v && (h + 1 >= n || key(flat[size_t(h + 1)]) > v)) {
        *before = flat[size_t(h)];
        return h;
    }
    // A guess from the proportion, then a short walk; far off, halving.
    const qsizetype total = key(flat[size_t(n)]);
    qsizetype g = total > 0 ? std::clamp<qsizetype>(qsizetype(double(v) * double(n) / double(total)), 0, n - 1) : 0;
    int steps = 0;
    while (g + 1 < n && key(flat[size_t(g + 1)]) <= v && ++steps < 64)
        ++g;
    while (g > 0 && key(flat[size_t(g)]) > v && ++steps < 128)
        --g;
    if (steps >= 64) {
        qsizetype lo = 0, hi = n - 1; // the last chunk whose start is <= v
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (key(flat[size_t(mid)]) <= v)
                lo = mid;
            else
                hi = mid - 1;
        }
        g = lo;
    }
    lastChunk = g;
    *before = flat[size_t(g)];
    return g;
}

qsizetype TextLayout::rowCount() const
{
    ensureFlat();
    return flat.back().rows;
}

qsizetype TextLayout::lineRows(qsizetype line) const
{
    if (line < 0 || line >= store.lineCount())
        return 1;
    Sums before;
    const Chunk &c = chunks[size_t(locate(false, line, &before))];
    const qsizetype k = line - before.lines;
    return c.rowEnd[size_t(k)] - c.firstRow(k);
}

qsizetype TextLayout::firstRowOfLine(qsizetype line) const
{
    line = std::clamp<qsizetype>(line, 0, store.lineCount() - 1);
    Sums before;
    const Chunk &c = chunks[size_t(locate(false, line, &before))];
    return before.rows + c.firstRow(line - before.lines);
}

qsizetype TextLayout::rowStartColumn(qsizetype line, qsizetype sub) const
{
    line = std::clamp<qsizetype>(line, 0, store.lineCount() - 1);
    Sums before;
    const Chunk &c = chunks[size_t(locate(false, line, &before))];
    const qsizetype k = line - before.lines;
    const qsizetype r0 = c.firstRow(k);
    sub = std::clamp<qsizetype>(sub, 0, c.rowEnd[size_t(k)] - r0 - 1);
    return c.rowCol[size_t(r0 + sub)];
}

qsizetype TextLayout::lineOfRow(qsizetype row, qsizetype *sub) const
{
    row = std::clamp<qsizetype>(row, 0, rowCount() - 1);
    Sums before;
    const Chunk &c = chunks[size_t(locate(true, row, &before))];
    const qsizetype rel = row - before.rows;
    const qsizetype k = std::min(upperBoundNear(c.rowEnd, 0, c.lines(), quint32(rel), nearLine), c.lines() - 1);
    nearLine = k;
    if (sub)
        *sub = std::clamp<qsizetype>(rel - c.firstRow(k), 0, c.rowEnd[size_t(k)] - c.firstRow(k) - 1);
    return before.lines + k;
}

void TextLayout::rowSpan(qsizetype row, qsizetype *line, qsizetype *from, qsizetype *to, qsizetype *sub) const
{
    row = std::clamp<qsizetype>(row, 0, rowCount() - 1);
    Sums before;
    const Chunk &c = chunks[size_t(locate(true, row, &before))];
    const qsizetype rel = std::min(row - before.rows, c.rows() - 1);
    const qsizetype k = std::min(upperBoundNear(c.rowEnd, 0, c.lines(), quint32(rel), nearLine), c.lines() - 1);
    nearLine = k;
    *line = before.lines + k;
    *from = c.rowCol[size_t(rel)];
    *to = rel + 1 < c.rowEnd[size_t(k)] ? qsizetype(c.rowCol[size_t(rel + 1)]) : store.lineLength(*line);
    if (sub)
        *sub = rel - c.firstRow(k);
}

qsizetype TextLayout::rowStartPosition(qsizetype row) const
{
    row = std::clamp<qsizetype>(row, 0, rowCount() - 1);
    // The caret model asks for the start of the caret's row.
    for (const RowQuery &q : rowQueries)
        if (q.p >= 0 && q.row == row)
            return q.from;
    Sums before;
    const Chunk &c = chunks[size_t(locate(true, row, &before))];
    const qsizetype rel = std::min(row - before.rows, c.rows() - 1);
    const qsizetype k = std::min(upperBoundNear(c.rowEnd, 0, c.lines(), quint32(rel), nearLine), c.lines() - 1);
    nearLine = k;
    return store.lineStart(before.lines + k) + c.rowCol[size_t(rel)];
}

qsizetype TextLayout::rowOfPosition(qsizetype p, qsizetype *line, qsizetype *col, qsizetype *sub) const
{
    p = std::clamp<qsizetype>(p, 0, store.positions());
    const RowQuery *known = nullptr;
    for (const RowQuery &q : rowQueries)
        if (q.p == p)
            known = &q;
    if (!known) {
        for (const RowQuery &q : rowQueries)
            if (q.p >= 0 && q.from <= p && p < q.to)
                known = &q;
    }
    if (known && known->p != p) {
        // Another position of a known row: same line, the column moved by as
        // much as the position.
        const RowQuery near = *known;
        RowQuery &q = rowQueries[nextRowQuery++ % rowQueries.size()];
        q = near;
        q.col = near.col + (p - near.p);
        q.p = p;
        known = &q;
    } else if (!known) {
        qsizetype start = 0, length = 0;
        const qsizetype l = store.locateLine(p, &start, &length);
        const qsizetype c = std::min(p - start, length);
        Sums before;
        const Chunk &ch = chunks[size_t(locate(false, l, &before))];
        const qsizetype k = l - before.lines;
        const qsizetype r0 = ch.firstRow(k), r1 = ch.rowEnd[size_t(k)];
        // Rows start at increasing columns, the first at 0.
        const qsizetype r = r1 - r0 > 1 ? upperBoundNear(ch.rowCol, r0, r1, quint32(c), nearRow + 1) - 1 : r0;
        nearRow = r;
        nearLine = k;
        // A row's positions run to the next row's start (the last row's
        // take in the line's break); the end of the text is only ever
        // answered for itself.
        const qsizetype rowTo = r + 1 < r1 ? start + ch.rowCol[size_t(r + 1)]
                                           : start + length + (l + 1 < store.lineCount() ? 1 : 0);
        RowQuery &q = rowQueries[nextRowQuery++ % rowQueries.size()];
        q = {p, before.rows + r, l, c, r - r0, start + ch.rowCol[size_t(r)], rowTo};
        known = &q;
    }
    if (line)
        *line = known->line;
    if (col)
        *col = known->col;
    if (sub)
        *sub = known->sub;
    return known->row;
}

// ---- Following edits -----------------------------------------------------

void TextLayout::copyRows(qsizetype line, Rows &out) const
{
    Sums before;
    const Chunk &c = chunks[size_t(locate(false, line, &before))];
    const qsizetype k = line - before.lines;
    const qsizetype r0 = c.firstRow(k), r1 = c.rowEnd[size_t(k)];
    out.count.push_back(quint32(r1 - r0));
    out.col.insert(out.col.end(), c.rowCol.begin() + r0, c.rowCol.begin() + r1);
}

void TextLayout::update(const TextStore::Edit &edit, const RowCounter &rows, const RowResumer &resume,
                        qsizetype tailUnits)
{
    changed();
    if (edit.wholeText) {
        layOut(rows);
        return;
    }
    if (edit.inLine) {
        rewrapLine(edit.firstLine, edit.column, edit.column + edit.removed, edit.inserted, rows, resume,
                   resume ? tailUnits : 0);
        return;
    }
    Rows data;
    std::vector<quint32> scratch;
    const bool known = !edit.unchanged.empty() && edit.oldLines == edit.newLines;
    // A tail moves with its line, and goes with it where the line is
    // laid out again.
    if (tail.line >= edit.firstLine + edit.oldLines)
        tail.line += edit.newLines - edit.oldLines;
    else if (tail.line >= edit.firstLine && !(known && edit.unchanged[size_t(tail.line - edit.firstLine)]))
        tail = Tail();
    for (qsizetype i = 0; i < edit.newLines; ++i) {
        if (known && edit.unchanged[size_t(i)]) {
            copyRows(edit.firstLine + i, data);
        } else {
            rows(store.lineText(edit.firstLine + i), scratch);
            data.count.push_back(quint32(scratch.size()));
            data.col.insert(data.col.end(), scratch.begin(), scratch.end());
        }
    }
    splice(edit.firstLine, edit.oldLines, data);
}

void TextLayout::splice(qsizetype first, qsizetype count, const Rows &data)
{
    Sums before1, before2;
    const qsizetype c1 = locate(false, first, &before1);
    const qsizetype c2 = locate(false, first + count - 1, &before2);
    const qsizetype newLines = qsizetype(data.count.size());
    if (c1 == c2 && chunks[size_t(c1)].lines() - count + newLines <= 2 * ChunkLines) {
        // In place: the chunk's tables around the lines stay.
        Chunk &c = chunks[size_t(c1)];
        const qsizetype k = first - before1.lines;
        const qsizetype r0 = c.firstRow(k), r1 = c.rowEnd[size_t(k + count - 1)];
        c.rowCol.erase(c.rowCol.begin() + r0, c.rowCol.begin() + r1);
        c.rowCol.insert(c.rowCol.begin() + r0, data.col.begin(), data.col.end());
        const qsizetype delta = qsizetype(data.col.size()) - (r1 - r0);
        if (newLines < count)
            c.rowEnd.erase(c.rowEnd.begin() + k + newLines, c.rowEnd.begin() + k + count);
        else if (newLines > count)
            c.rowEnd.insert(c.rowEnd.begin() + k + count, size_t(newLines - count), 0u);
        quint32 acc = quint32(r0);
        for (qsizetype i = 0; i < newLines; ++i) {
            acc += data.count[size_t(i)];
            c.rowEnd[size_t(k + i)] = acc;
        }
        if (delta != 0)
            for (size_t j = size_t(k + newLines); j < c.rowEnd.size(); ++j)
                c.rowEnd[j] = quint32(qsizetype(c.rowEnd[j]) + delta);
        flatValid = std::min(flatValid, c1);
        return;
    }
    // Across chunks: the lines of c1..c2 before and after the edit and the
    // new ones, cut into chunks again.
    Rows all;
    const Chunk &a = chunks[size_t(c1)];
    const Chunk &b = chunks[size_t(c2)];
    const qsizetype ka = first - before1.lines;
    const qsizetype kb = first + count - 1 - before2.lines;
    all.count.reserve(size_t(ka + newLines + (b.lines() - kb - 1)));
    for (qsizetype k = 0; k < ka; ++k)
        all.count.push_back(a.rowEnd[size_t(k)] - quint32(a.firstRow(k)));
    all.col.insert(all.col.end(), a.rowCol.begin(), a.rowCol.begin() + a.firstRow(ka));
    all.count.insert(all.count.end(), data.count.begin(), data.count.end());
    all.col.insert(all.col.end(), data.col.begin(), data.col.end());
    for (qsizetype k = kb + 1; k < b.lines(); ++k)
        all.count.push_back(b.rowEnd[size_t(k)] - quint32(b.firstRow(k)));
    all.col.insert(all.col.end(), b.rowCol.begin() + b.rowEnd[size_t(kb)], b.rowCol.end());
    // Lines of a waiting chunk keep it waiting: the new chunks wait where
    // either end did (the new lines are wrapped at the present width; a
    // line wrapped twice at it comes out the same).
    const bool endsWaiting = waiting(a) || waiting(b);
    std::vector<Chunk> made;
    const qsizetype total = qsizetype(all.count.size());
    size_t col = 0;
    for (qsizetype from = 0; from < total; from += ChunkLines) {
        const qsizetype to = std::min(total, from + ChunkLines);
        Chunk c;
        c.rowEnd.resize(size_t(to - from));
        quint32 acc = 0;
        for (qsizetype i = from; i < to; ++i) {
            acc += all.count[size_t(i)];
            c.rowEnd[size_t(i - from)] = acc;
        }
        c.rowCol.assign(all.col.begin() + qsizetype(col), all.col.begin() + qsizetype(col + acc));
        c.wrapped = endsWaiting ? wrapGeneration - 1 : wrapGeneration;
        col += acc;
        made.push_back(std::move(c));
    }
    chunks.erase(chunks.begin() + c1, chunks.begin() + c2 + 1);
    chunks.insert(chunks.begin() + c1, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    flatValid = std::min(flatValid, c1);
    lastChunk = c1;
}

void TextLayout::rewrapLine(qsizetype line, qsizetype e1, qsizetype e2, qsizetype inserted, const RowCounter &rows,
                            const RowResumer &resume, qsizetype tailUnits)
{
    // A tail of another line first: a line has at most one, and only one
    // line has one.
    if (tail.line >= 0 && tail.line != line && tailUnits > 0)
        wrapTail(0, resume);
    Sums before;
    const qsizetype ci = locate(false, line, &before);
    Chunk &ch = chunks[size_t(ci)];
    const qsizetype k = line - before.lines;
    const qsizetype du = inserted - (e2 - e1);
    const qsizetype r0 = ch.firstRow(k);
    const qsizetype oldRows = ch.rowEnd[size_t(k)] - r0;
    const auto oldFirst = ch.rowCol.begin() + r0;
    const auto oldLast = oldFirst + oldRows;
    const qsizetype length = store.lineLength(line);
    std::vector<quint32> scratch;
    // This line's tail: an edit inside it wraps on until the rows agree
    // (the tail's start stays the one place where they may not); one
    // before it stops, if at all, only past it.
    const bool hasTail = tail.line == line;
    const bool inTail = hasTail && e1 >= tail.from;
    qsizetype stopAt = std::numeric_limits<qsizetype>::max();
    if (tailUnits > 0 && !inTail) {
        stopAt = e1 + inserted + tailUnits;
        if (hasTail && e2 <= tail.from)
            stopAt = std::max(stopAt, tail.from + du + 1);
    }
    bool stopped = false; // at stopAt, not where the rows agree
    // A row's wrap depends on nothing past the start of the row after next
    // (the first character that does not fit it lies before that), so the
    // rows whose row after next starts before the edit stay; the wrap
    // resumes at the start of the first other one.
    qsizetype keep = 1; // row starts [0, keep) stay
    qsizetype resumeAt = 0;
    if (resume) {
        const qsizetype startsBefore = std::lower_bound(oldFirst, oldLast, quint32(e1)) - oldFirst;
        keep = std::max<qsizetype>(1, startsBefore - 1);
        resumeAt = oldFirst[keep - 1];
        // An old start past the edit, moved with the text, where the new
        // wrap finds one too: from there on the rows are the old ones.
        const LineSlice slice = [this, line](qsizetype from, qsizetype to) {
            return store.lineSlice(line, from, to);
        };
        resume(slice, length, resumeAt, [&](qsizetype start) {
            if (start < e1 + inserted)
                return false;
            const qsizetype old = start - du;
            if (old > resumeAt && old >= e2 && std::binary_search(oldFirst, oldLast, quint32(old)))
                return true;
            stopped = start >= stopAt;
            return stopped;
        }, scratch);
    } else {
        rows(store.lineText(line), scratch);
        scratch.erase(scratch.begin()); // the line's own start, kept
    }
    // Old rows [keep, resumeFrom) give way to the new ones; the rows from
    // resumeFrom on move with the text.
    qsizetype resumeFrom = oldRows;
    qsizetype fresh = qsizetype(scratch.size());
    if (stopped) {
        // The old starts past the last new one stay, as the tail.
        const qsizetype last = qsizetype(scratch.back()) - du;
        resumeFrom = std::upper_bound(oldFirst, oldLast, quint32(last)) - oldFirst;
    } else if (resume && !scratch.empty()) {
        const qsizetype last = qsizetype(scratch.back()) - du;
        const auto match = std::lower_bound(oldFirst, oldLast, quint32(std::max<qsizetype>(0, last)));
        if (match != oldLast && qsizetype(*match) == last && last > resumeAt && last >= e2) {
            resumeFrom = match - oldFirst;
            --fresh; // that start is an old one
        }
    }
    if (!resume) {
        if (hasTail)
            tail = Tail();
    } else if (stopped) {
        tail = {line, qsizetype(scratch.back())};
    } else if (inTail) {
        // Wrapped again from a start before the tail's: right to the end.
        if (resumeAt < tail.from)
            tail = Tail();
    } else if (hasTail) {
        // Agreed before the tail's start, which moved with the text: the
        // rows up to it are the old ones, it is still a start of the wrap.
        const bool agreedBefore = resumeFrom < oldRows && e2 <= tail.from && !scratch.empty()
                                  && qsizetype(scratch.back()) < tail.from + du;
        if (agreedBefore)
            tail.from += du;
        else
            tail = Tail();
    }
    const qsizetype newRows = keep + fresh + (oldRows - resumeFrom);
    const qsizetype at = r0 + keep;
    replaceStarts(ci, k, at, resumeFrom - keep, scratch, fresh);
    // Columns count from the line's start: only this line's later rows move.
    for (qsizetype r = at + fresh; r < r0 + newRows; ++r)
        ch.rowCol[size_t(r)] = quint32(qsizetype(ch.rowCol[size_t(r)]) + du);
}

void TextLayout::replaceStarts(qsizetype ci, qsizetype k, qsizetype at, qsizetype removed,
                               const std::vector<quint32> &starts, qsizetype fresh)
{
    Chunk &ch = chunks[size_t(ci)];
    if (fresh > removed)
        ch.rowCol.insert(ch.rowCol.begin() + at + removed, size_t(fresh - removed), 0u);
    else if (fresh < removed)
        ch.rowCol.erase(ch.rowCol.begin() + at + fresh, ch.rowCol.begin() + at + removed);
    for (qsizetype i = 0; i < fresh; ++i)
        ch.rowCol[size_t(at + i)] = starts[size_t(i)];
    if (fresh != removed) {
        for (size_t j = size_t(k); j < ch.rowEnd.size(); ++j)
            ch.rowEnd[j] = quint32(qsizetype(ch.rowEnd[j]) + (fresh - removed));
        flatValid = std::min(flatValid, ci);
    }
}

qsizetype TextLayout::tailRow() const
{
    Sums before;
    const Chunk &ch = chunks[size_t(locate(false, tail.line, &before))];
    const qsizetype k = tail.line - before.lines;
    const auto first = ch.rowCol.begin() + ch.firstRow(k), last = ch.rowCol.begin() + ch.rowEnd[size_t(k)];
    return std::lower_bound(first, last, quint32(tail.from)) - first;
}

void TextLayout::wrapTail(qsizetype units, const RowResumer &resume)
{
    if (tail.line < 0)
        return;
    changed();
    const qsizetype line = tail.line, from = tail.from;
    Sums before;
    const qsizetype ci = locate(false, line, &before);
    Chunk &ch = chunks[size_t(ci)];
    const qsizetype k = line - before.lines;
    const qsizetype r0 = ch.firstRow(k);
    const qsizetype oldRows = ch.rowEnd[size_t(k)] - r0;
    const qsizetype j = tailRow(); // the row starting at from
    const auto after = ch.rowCol.begin() + r0 + j + 1, last = ch.rowCol.begin() + r0 + oldRows;
    const qsizetype stopAt = units > 0 ? from + units : std::numeric_limits<qsizetype>::max();
    bool stopped = false;
    std::vector<quint32> scratch;
    const LineSlice slice = [this, line](qsizetype a, qsizetype b) { return store.lineSlice(line, a, b); };
    // The starts come in increasing order: the old ones are passed over once.
    auto old = after;
    resume(slice, store.lineLength(line), from, [&](qsizetype start) {
        while (old != last && qsizetype(*old) < start)
            ++old;
        if (old != last && qsizetype(*old) == start)
            return true;
        stopped = start >= stopAt;
        return stopped;
    }, scratch);
    // Rows (j, keepFrom) give way to the new ones.
    qsizetype keepFrom = oldRows;
    qsizetype fresh = qsizetype(scratch.size());
    if (stopped) {
        keepFrom = std::upper_bound(after, last, scratch.back()) - (ch.rowCol.begin() + r0);
        tail.from = scratch.back();
    } else {
        if (!scratch.empty() && std::binary_search(after, last, scratch.back())) {
            keepFrom = std::lower_bound(after, last, scratch.back()) - (ch.rowCol.begin() + r0);
            --fresh;
        }
        tail = Tail();
    }
    replaceStarts(ci, k, r0 + j + 1, keepFrom - (j + 1), scratch, fresh);
}

bool TextLayout::wrapTailTo(qsizetype row, const RowResumer &resume)
{
    bool wrapped = false;
    while (tail.line >= 0 && row > firstRowOfLine(tail.line) + tailRow()) {
        wrapTail(TailSliceUnits, resume);
        wrapped = true;
    }
    return wrapped;
}
