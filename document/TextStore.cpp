/*
 * Holds an editable text as a row of blocks, each with a slice of a UTF-16 buffer and tables of
 * where its lines start, in units and in positions (a CR LF is two units but one position). A
 * query finds the block from running sums over all blocks, then the line from that block's tables.
 * An edit splices one block in place or rebuilds the blocks it spans, then brings the sums up to
 * date and drops the remembered lookups. Reading also writes state (the last block and line found,
 * the place of a gap), so const calls on one store must not run at the same time.
 */
#include "document/TextStore.h"

#include "document/SortedTable.h"
#include "platform/ParallelWork.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
bool isBreakChar(QChar c) { return c == u'\n' || c == u'\r'; }
} // namespace

// ---- Fenwick tree ------------------------------------------------------

namespace {
inline void addTo(qsizetype &a, qsizetype b) { a += b; }
} // namespace

// Builds in one pass: when node i + 1 is reached, its children have already added their sums to
// it, so it is complete once its own value is in and can be passed on to its parent. Positions 3,
// 5, 2, 4 give the nodes 3, 8, 2, 14.
void TextStore::Fenwick::build(const std::vector<Sums> &values)
{
    const qsizetype n = qsizetype(values.size());
    tree.assign(size_t(n + 1), Sums());
    sum = Sums();
    for (qsizetype i = 0; i < n; ++i) {
        const Sums &v = values[size_t(i)];
        Sums &t = tree[size_t(i + 1)];
        t.pos += v.pos;
        t.lines += v.lines;
        sum.pos += v.pos;
        sum.lines += v.lines;
        // Adding the lowest set bit gives the parent: node 2 passes its sum to node 4, node 3 to
        // node 4 as well.
        const qsizetype j = (i + 1) + ((i + 1) & -(i + 1));
        if (j <= n) {
            Sums &u = tree[size_t(j)];
            u.pos += t.pos;
            u.lines += t.lines;
        }
    }
    // The largest power of two not above n (1 for an empty tree), the first step of the descent in
    // find().
    top = 1;
    while (top * 2 <= n)
        top *= 2;
}

// d is the change of block i, not its new value, and may be negative. The number of blocks is
// fixed by build(); adding or removing one needs a new build.
void TextStore::Fenwick::add(qsizetype i, const Sums &d)
{
    addTo(sum.pos, d.pos);
    addTo(sum.lines, d.lines);
    const qsizetype n = qsizetype(tree.size()) - 1;
    // Visits the nodes whose range takes in block i: with 8 blocks, block 2 updates nodes 3, 4 and
    // 8.
    for (qsizetype j = i + 1; j <= n; j += j & -j) {
        Sums &t = tree[size_t(j)];
        t.pos += d.pos;
        t.lines += d.lines;
    }
}

// The sums of the blocks before block i, without block i itself, which is where block i starts;
// prefix(0) is zero.
TextStore::Sums TextStore::Fenwick::prefix(qsizetype i) const
{
    Sums s;
    // Each step removes the lowest set bit: prefix(6) adds node 6 (blocks 4 and 5) and node 4
    // (blocks 0 to 3).
    for (qsizetype j = i; j > 0; j -= j & -j) {
        const Sums &t = tree[size_t(j)];
        s.pos += t.pos;
        s.lines += t.lines;
    }
    return s;
}

// Descends by halving steps to the last block that starts at or before v, counted by key. A node
// is skipped whole when its sum is at most v, so a v on a boundary goes to the block that starts
// there, not to the one that ends there.
qsizetype TextStore::Fenwick::find(int key, qsizetype v, Sums *before) const
{
    const qsizetype n = qsizetype(tree.size()) - 1;
    qsizetype pos = 0;
    Sums acc;
    for (qsizetype step = top; step > 0; step >>= 1) {
        if (pos + step <= n) {
            const Sums &t = tree[size_t(pos + step)];
            const qsizetype tv = t.get(key);
            if (tv <= v) {
                pos += step;
                v -= tv;
                acc.pos += t.pos;
                acc.lines += t.lines;
            }
        }
    }
    // A v at or past the total skips every block; the answer is then the last block, and the sums
    // must be taken again without it.
    if (pos > n - 1) {
        pos = n - 1;
        acc = prefix(pos);
    }
    if (before)
        *before = acc;
    return pos;
}

// ---- Blocks -------------------------------------------------------------

namespace {
// Free units a block's own buffer keeps for the edits to come: a few per
// cent of the block, so that typing reallocates it rarely, and never much
// memory.
qsizetype gapFor(qsizetype units) { return std::clamp<qsizetype>(units / 16, 256, qsizetype(1) << 20); }
} // namespace

// Const because the text stays the same, only its place in the buffer changes. With a gap of 4 at
// unit 10 moved to 6, units 6 to 9 go from slots 6 to 9 to slots 10 to 13; source and target can
// overlap, hence memmove. Views taken earlier of the moved units no longer show the right text.
void TextStore::Block::moveGap(qsizetype to) const
{
    // Without a gap no unit has to move, only the mark does.
    if (gapLen == 0 || to == gapAt) {
        gapAt = to;
        return;
    }
    QChar *d = buf.data() + base;
    if (to < gapAt)
        std::memmove(d + to + gapLen, d + to, size_t(gapAt - to) * sizeof(QChar));
    else
        std::memmove(d + gapAt, d + gapAt + gapLen, size_t(to - gapAt) * sizeof(QChar));
    gapAt = to;
}

// Gives the units [u1, u2) in one piece. A gap strictly inside the range is first moved to the end
// that costs fewer moved units; a gap at either edge can stay. The view points into the buffer, so
// it holds only until the gap moves across it or the block is spliced.
QStringView TextStore::Block::view(qsizetype u1, qsizetype u2) const
{
    if (gapLen > 0 && gapAt > u1 && gapAt < u2)
        moveGap(gapAt - u1 <= u2 - gapAt ? u1 : u2);
    // Units from gapAt on lie gapLen slots further in the buffer, including the case where the
    // range starts right at the gap.
    return QStringView(buf.constData() + base + u1 + (u1 >= gapAt ? gapLen : 0), u2 - u1);
}

// Copies around the gap in up to two parts and leaves it where it is, so that copying text out
// neither moves memory nor disturbs views.
void TextStore::Block::appendTo(QString &out, qsizetype u1, qsizetype u2) const
{
    const QChar *d = buf.constData() + base;
    if (u1 < gapAt) {
        const qsizetype end = std::min(u2, gapAt);
        out.append(d + u1, end - u1);
        u1 = end;
    }
    if (u1 < u2)
        out.append(d + u1 + gapLen, u2 - u1);
}

// Writes the block into a fresh buffer with the units [at, skip) replaced by raw and the gap right
// behind raw, where typing goes on. The line tables are not touched; they are the caller's to
// adjust.
void TextStore::Block::reallocate(qsizetype at, qsizetype skip, QStringView raw, qsizetype gap)
{
    const qsizetype newUnits = units - (skip - at) + raw.size();
    QString fresh(newUnits + gap, Qt::Uninitialized);
    QChar *out = fresh.data();
    auto copy = [&](qsizetype u1, qsizetype u2) {
        const QChar *d = buf.constData() + base;
        if (u1 < gapAt) {
            const qsizetype end = std::min(u2, gapAt);
            std::memcpy(out, d + u1, size_t(end - u1) * sizeof(QChar));
            out += end - u1;
            u1 = end;
        }
        if (u1 < u2) {
            std::memcpy(out, d + u1 + gapLen, size_t(u2 - u1) * sizeof(QChar));
            out += u2 - u1;
        }
    };
    copy(0, at);
    if (!raw.isEmpty())
        std::memcpy(out, raw.data(), size_t(raw.size()) * sizeof(QChar));
    // Steps over the gap too, whose units stay uninitialised and must never be read as text.
    out += raw.size() + gap;
    copy(skip, units);
    // The copies above read the old buffer, base, gap and unit count, so these members change only
    // after both are done.
    buf = std::move(fresh);
    base = 0;
    units = newUnits;
    gapAt = at + raw.size();
    gapLen = gap;
}

// Replaces the units [u1, u2) by raw, and returns true when the block left a buffer it shared,
// which tells the caller to look for shared buffers that are now mostly unused. The line tables
// still describe the old text on return. A gap left above 65536 units and above four times the
// usual size is cut back.
bool TextStore::Block::splice(qsizetype u1, qsizetype u2, QStringView raw)
{
    const qsizetype removed = u2 - u1;
    // The replaced units count as room, since the gap takes them in before raw is written.
    if (!ownsBuffer() || gapLen + removed < raw.size()) {
        const bool shared = !ownsBuffer();
        reallocate(u1, u2, raw, gapFor(units - removed + raw.size()));
        return shared;
    }
    // The gap moves to the nearer end of the replaced units and takes them in.
    if (std::abs(gapAt - u1) <= std::abs(gapAt - u2)) {
        // The replaced units now follow the gap directly, so lengthening it by their number
        // swallows them.
        moveGap(u1);
    } else {
        // The replaced units now lie just before the gap, so setting its start back to u1 swallows
        // them.
        moveGap(u2);
        gapAt = u1;
    }
    // A gap of 256 at unit 100, with units 100 to 102 replaced by 5 new ones, grows to 259, then
    // shrinks to 254 and ends up at 105; the block gains 2 units.
    gapLen += removed;
    if (!raw.isEmpty())
        std::memcpy(buf.data() + base + gapAt, raw.data(), size_t(raw.size()) * sizeof(QChar));
    gapAt += raw.size();
    gapLen -= raw.size();
    units += raw.size() - removed;
    // A large deletion gives its memory back.
    if (gapLen > std::max<qsizetype>(4 * gapFor(units), qsizetype(1) << 16))
        reallocate(gapAt, gapAt, QStringView(), gapFor(units));
    // False even if the buffer was just reallocated: it was the block's own, so no shared one was
    // let go.
    return false;
}

// One block is enough to keep a whole shared buffer in memory. Where the blocks on a buffer use
// less than half of it, each copies its units out, and the buffer goes with its last reference:
// 400,000 units used of 1,000,000 are copied, 500,000 are not.
void TextStore::releaseSparseBuffers()
{
    struct Use
    {
        qsizetype used = 0, size = 0;
    };
    std::unordered_map<const QChar *, Use> uses;
    for (const Block &b : blocks) {
        if (b.ownsBuffer())
            continue;
        // Blocks that share a buffer have the same data pointer, which makes it the key for adding
        // up their use.
        Use &u = uses[b.buf.constData()];
        u.used += b.units;
        u.size = b.buf.size();
    }
    for (Block &b : blocks) {
        const auto it = uses.find(b.buf.constData());
        if (it != uses.end() && it->second.used * 2 < it->second.size)
            b.reallocate(0, 0, QStringView(), 0);
    }
}

// Even an empty text gets one block with one empty line, so that the lookups can rely on there
// being a last block.
TextStore::TextStore(qsizetype blockUnits) : blockSize(std::max<qsizetype>(1, blockUnits))
{
    setText(QString());
}

// Fills the unit and position offset of each line's start, both relative to raw, and returns the
// number of positions. "a", CR LF, "b" gives units 0 and 3, positions 0 and 2, and returns 3. The
// tables have at least the entry for offset 0, also for an empty raw.
qsizetype TextStore::parse(QStringView raw, bool last, std::vector<quint32> &ustart,
                           std::vector<quint32> &pstart)
{
    ustart.clear();
    pstart.clear();
    ustart.push_back(0);
    pstart.push_back(0);
    const char16_t *s = raw.utf16();
    const qsizetype n = raw.size();
    qsizetype crlf = 0;
    for (qsizetype i = 0; i < n; ++i) {
#ifdef __SSE2__
        // Eight units at a time past text with no unit up to CR.
        if ((i & 7) == 0) {
            // The saturating subtraction leaves zero just for units up to CR, so one test clears
            // eight units. The condition on i & 7 keeps the loop below from repeating that test at
            // each unit of a group that failed it.
            const __m128i cr = _mm_set1_epi16(short(u'\r'));
            while (i + 8 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, cr), _mm_setzero_si128())) != 0)
                    break;
                i += 8;
            }
            // The skip can end exactly at n, where there is no unit left to read.
            if (i >= n)
                break;
        }
#endif
        const char16_t c = s[i];
        if (c > u'\r')
            continue;
        qsizetype next;
        if (c == u'\n') {
            next = i + 1;
        } else if (c == u'\r') {
            if (i + 1 < n && s[i + 1] == u'\n') {
                // Counted before the start of the next line is stored, so that this break already
                // takes one position there; the LF is passed over and opens no line of its own.
                ++crlf;
                ++i;
                next = i + 1;
            } else {
                next = i + 1;
            }
        } else {
            // Other control characters, such as a tab, do not end a line.
            continue;
        }
        // A break at the very end opens an empty line only where the text itself ends. Elsewhere
        // the line after it is the first one of the next block or piece, and storing it here would
        // count it twice.
        if (next == n && !last)
            break;
        ustart.push_back(quint32(next));
        pstart.push_back(quint32(next - crlf));
    }
    return n - crlf;
}

// Counts positions straight from the units, without line tables: each CR LF pair takes one off.
qsizetype TextStore::positionsOf(QStringView raw)
{
    qsizetype n = raw.size();
    for (qsizetype i = 0; i + 1 < raw.size(); ++i)
        if (raw[i] == u'\r' && raw[i + 1] == u'\n')
            --n;
    return n;
}

// Gives the same tables and count as parse(), but for large texts it parses pieces on several
// threads and joins the results.
qsizetype TextStore::parseLines(QStringView raw, bool last, std::vector<quint32> &ustart,
                               std::vector<quint32> &pstart) const
{
    const qsizetype n = raw.size();
    if (n < parallelFrom || parallelThreads() == 1)
        return parse(raw, last, ustart, pstart);
    // Pieces end after an LF: a CR LF never straddles two of them, and each
    // piece's first unit starts a line.
    const qsizetype pieceUnits = std::max<qsizetype>(1, parallelFrom / 4);
    std::vector<qsizetype> cuts{0};
    for (;;) {
        const qsizetype target = cuts.back() + pieceUnits;
        const qsizetype lf = target < n ? raw.indexOf(u'\n', target) : -1;
        // A cut behind the last unit would leave an empty piece, so an LF there ends the search.
        if (lf < 0 || lf + 1 >= n)
            break;
        cuts.push_back(lf + 1);
    }
    cuts.push_back(n);
    const qsizetype pieces = qsizetype(cuts.size()) - 1;
    struct Piece
    {
        std::vector<quint32> us, ps;
        qsizetype positions = 0;
    };
    std::vector<Piece> parsed(static_cast<size_t>(pieces));
    runInParallel(pieces, [&](qsizetype k) {
        Piece &piece = parsed[size_t(k)];
        const qsizetype begin = cuts[size_t(k)];
        // Just the last piece may open a line after a closing break; the other pieces leave that
        // line to the first entry of the piece after them.
        piece.positions = parse(raw.sliced(begin, cuts[size_t(k + 1)] - begin), last && k + 1 == pieces,
                                piece.us, piece.ps);
    });
    // Each piece's lines go to their place in the tables, offset by what
    // the pieces before it hold.
    std::vector<size_t> lineBase(size_t(pieces + 1), 0);
    std::vector<qsizetype> positionBase(size_t(pieces + 1), 0);
    for (qsizetype k = 0; k < pieces; ++k) {
        lineBase[size_t(k + 1)] = lineBase[size_t(k)] + parsed[size_t(k)].us.size();
        positionBase[size_t(k + 1)] = positionBase[size_t(k)] + parsed[size_t(k)].positions;
    }
    ustart.resize(lineBase.back());
    pstart.resize(lineBase.back());
    // Each piece writes its own range of the tables, so the threads need no lock: after a first
    // piece of 3 lines, a second one of 5 fills the entries 3 to 7.
    runInParallel(pieces, [&](qsizetype k) {
        const Piece &piece = parsed[size_t(k)];
        const quint32 unitBase = quint32(cuts[size_t(k)]);
        const quint32 posBase = quint32(positionBase[size_t(k)]);
        quint32 *u = ustart.data() + lineBase[size_t(k)];
        quint32 *p = pstart.data() + lineBase[size_t(k)];
        for (size_t i = 0; i < piece.us.size(); ++i) {
            u[i] = unitBase + piece.us[i];
            p[i] = posBase + piece.ps[i];
        }
    });
    return positionBase.back();
}

// Appends to out the blocks for units [from, from + units) of buf. They all share buf, so no text
// is copied; the tables of each block count from its own start. With last false the range must end
// with a line break, as another block follows it.
void TextStore::makeBlocks(const QString &buf, qsizetype from, qsizetype units, bool last,
                           std::vector<Block> &out, bool onThreads) const
{
    std::vector<quint32> us, ps;
    const QStringView raw = QStringView(buf).mid(from, units);
    const qsizetype total = onThreads ? parseLines(raw, last, us, ps) : parse(raw, last, us, ps);
    const qsizetype lines = qsizetype(us.size());
    // The first line of each block: blocks take whole lines while they stay
    // below the block size (and at least one).
    std::vector<qsizetype> firstLines;
    for (qsizetype i = 0; i < lines;) {
        firstLines.push_back(i);
        const qsizetype end = qsizetype(us[size_t(i)]) + blockSize;
        // Takes the lines that start before the limit, so the last of them may reach past it. With
        // a block size of 10 and lines at 0, 4, 9, 12 and 30, the first block gets the lines at 0,
        // 4 and 9, the second the one at 12. Searching from i + 1 gives a longer line a block of
        // its own and ensures progress.
        i = std::lower_bound(us.begin() + i + 1, us.end(), end,
                             [](quint32 start, qsizetype v) { return qsizetype(start) < v; })
            - us.begin();
    }
    firstLines.push_back(lines);
    const qsizetype count = qsizetype(firstLines.size()) - 1;
    const size_t first = out.size();
    out.resize(first + size_t(count));
    const auto build = [&](qsizetype n) {
        const qsizetype i = firstLines[size_t(n)], j = firstLines[size_t(n + 1)];
        const qsizetype su = us[size_t(i)];
        Block &b = out[first + size_t(n)];
        b.buf = buf;
        b.base = from + su;
        b.units = (j < lines ? qsizetype(us[size_t(j)]) : units) - su;
        b.positions = (j < lines ? qsizetype(ps[size_t(j)]) : total) - ps[size_t(i)];
        b.ustart.resize(size_t(j - i));
        b.pstart.resize(size_t(j - i));
        for (qsizetype k = i; k < j; ++k) {
            b.ustart[size_t(k - i)] = quint32(us[size_t(k)] - su);
            b.pstart[size_t(k - i)] = quint32(ps[size_t(k)] - ps[size_t(i)]);
        }
        // Marks the block whose last line ends the text and so has no break behind it.
        b.finalLine = last && j == lines;
    };
    // Built here: memory that other threads allocate stays in their own
    // pools of the allocator, which long-lived blocks there would keep.
    for (qsizetype n = 0; n < count; ++n)
        build(n);
}

// flat[b] holds the positions and lines before block b, flat[n] the totals. Entries up to
// flatValid are right, so after an edit in one block only the sums behind it are added up again; a
// changed number of blocks starts over from the zeros in flat[0].
void TextStore::refreshFlat() const
{
    const qsizetype n = qsizetype(blocks.size());
    if (qsizetype(flat.size()) != n + 1) {
        flat.resize(size_t(n + 1));
        flatValid = 0;
    }
    for (qsizetype b = flatValid; b < n; ++b) {
        const Block &blk = blocks[size_t(b)];
        const Sums &p = flat[size_t(b)];
        flat[size_t(b + 1)] = {p.pos + blk.positions, p.lines + blk.lines()};
    }
    flatValid = n;
}

// Returns the last block that starts at or before v, counted by key, and in before what precedes
// it. v must not be negative.
qsizetype TextStore::locate(int key, qsizetype v, Sums *before) const
{
    ensureFlat();
    const qsizetype n = qsizetype(blocks.size());
    // Queries come in runs on one stretch of text (a scan, a caret and its
    // screen line): try the block of the last query first.
    const qsizetype h = lastBlock;
    if (h < n && flat[size_t(h)].get(key) <= v && (h + 1 >= n || flat[size_t(h + 1)].get(key) > v)) {
        if (before)
            *before = flat[size_t(h)];
        return h;
    }
    const qsizetype total = flat[size_t(n)].get(key);
    // Guesses from the proportion, as blocks tend to be of similar size: v = 250,000 of 1,000,000
    // positions in 100 blocks tries block 25 first.
    qsizetype g = total > 0 ? std::clamp<qsizetype>(qsizetype(double(v) * double(n) / double(total)), 0, n - 1) : 0;
    // flat[g] <= v < flat[g + 1], moving right past empty blocks only to the last one.
    int steps = 0;
    while (g + 1 < n && flat[size_t(g + 1)].get(key) <= v && ++steps < 64)
        ++g;
    // At most one of the two walks moves, since the starts never decrease: if the guess starts
    // after v, so does the block to its right.
    while (g > 0 && flat[size_t(g)].get(key) > v && ++steps < 128)
        --g;
    // The guess was far off, as with blocks of very uneven size; a halving search bounds the cost.
    if (steps >= 64) {
        qsizetype lo = 0, hi = n - 1; // the last block whose start is <= v
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (flat[size_t(mid)].get(key) <= v)
                lo = mid;
            else
                hi = mid - 1;
        }
        g = lo;
    }
    lastBlock = g;
    if (before)
        *before = flat[size_t(g)];
    return g;
}

// Needed whenever blocks were added or removed, as the tree, the flat sums and the remembered
// lookups all go by block index.
void TextStore::rebuildTrees()
{
    forgetQueries();
    flatValid = 0;
    std::vector<Sums> v;
    v.reserve(blocks.size());
    for (const Block &b : blocks)
        v.push_back({b.positions, b.lines()});
    tree.build(v);
}

// ---- Whole text ---------------------------------------------------------

void TextStore::setText(QString text, bool onThreads)
{
    // Cleared before the test below: a text that shared its buffer with the old blocks alone, as
    // one from text() can, then counts as detached.
    blocks.clear();
    // Spare capacity of a buffer of our own is given back; a shared one (the
    // text of another document) is kept shared, not copied.
    if (text.isDetached())
        text.squeeze();
    makeBlocks(text, 0, text.size(), true, blocks, onThreads);
    rebuildTrees();
}

// Cuts the whole text anew; text() is evaluated before setText() clears the blocks it reads from.
void TextStore::setBlockUnits(qsizetype units)
{
    blockSize = std::max<qsizetype>(1, units);
    setText(text());
}

// The pointers lead into the blocks' own buffers and tables and hold until the next edit. Moving
// each gap to an end also keeps later views from moving it, since a gap there is never strictly
// inside a range.
std::vector<TextStore::LineRun> TextStore::lineRuns() const
{
    std::vector<LineRun> runs;
    runs.reserve(blocks.size());
    qsizetype line = 0;
    for (const Block &b : blocks) {
        // The block's text in one piece (the gap to an end).
        const QChar *d = b.view(0, b.units).data();
        runs.push_back({line, b.lines(), d, b.ustart.data(), b.pstart.data(), b.positions, b.finalLine});
        line += b.lines();
    }
    return runs;
}

QString TextStore::text() const
{
    // A single block that fills its buffer can hand that buffer out shared, without a copy.
    if (blocks.size() == 1 && blocks[0].base == 0 && blocks[0].buf.size() == blocks[0].units
        && blocks[0].gapLen == 0)
        return blocks[0].buf;
    // Untouched since setText: every block is still a slice of one buffer.
    const QString &first = blocks[0].buf;
    // The shared buffer is the text only if the blocks are gapless slices of it, in order, each
    // starting where the last one ended, and together cover it to its end.
    bool oneBuffer = blocks[0].base == 0;
    qsizetype units = 0;
    for (const Block &b : blocks) {
        if (!oneBuffer || b.gapLen > 0 || b.buf.constData() != first.constData() || b.base != units) {
            oneBuffer = false;
        }
        // Counted on even after the test has failed, for the reserve below.
        units += b.units;
    }
    if (oneBuffer && units == first.size())
        return first;
    QString out;
    out.reserve(units);
    for (const Block &b : blocks)
        b.appendTo(out, 0, b.units);
    return out;
}

// The range is in positions and clamped to the text; an empty or reversed one gives an empty
// string. Breaks come out as stored, so from "ab", CR LF, "cd" the positions [1, 4) give four
// units: "b", CR, LF and "c".
QString TextStore::textRange(qsizetype from, qsizetype to) const
{
    from = std::clamp<qsizetype>(from, 0, positions());
    to = std::clamp<qsizetype>(to, 0, positions());
    if (to <= from)
        return QString();
    QString out;
    Sums before;
    qsizetype b = blockOfPosition(from, &before);
    qsizetype rel = from - before.pos;
    qsizetype remaining = to - from;
    while (remaining > 0 && b < qsizetype(blocks.size())) {
        const Block &blk = blocks[size_t(b)];
        // The first entry of pstart is 0, so the search returns at least 1 and k is a valid line.
        qsizetype k = upperBoundEven(blk.pstart, 0, qsizetype(blk.pstart.size()), quint32(rel)) - 1;
        qsizetype u = blk.ustart[size_t(k)] + (rel - blk.pstart[size_t(k)]);
        // Walk line by line within the block.
        while (remaining > 0 && k < blk.lines()) {
            const qsizetype textEnd = blk.ustart[size_t(k)] + blk.textLength(k);
            const qsizetype take = std::min(remaining, textEnd - u);
            if (take > 0) {
                blk.appendTo(out, u, u + take);
                remaining -= take;
                u += take;
            }
            if (remaining == 0)
                break;
            const int bu = blk.breakUnits(k);
            if (bu > 0) {
                blk.appendTo(out, textEnd, textEnd + bu);
                // A break is copied whole and uses up one position, even as a CR LF.
                --remaining;
            }
            ++k;
            if (k < blk.lines())
                u = blk.ustart[size_t(k)];
        }
        ++b;
        rel = 0;
    }
    return out;
}


// The end of the text, a valid position without a unit, belongs to the last block.
qsizetype TextStore::blockOfPosition(qsizetype p, Sums *before) const
{
    return locate(ByPosition, std::clamp<qsizetype>(p, 0, positions()), before);
}

qsizetype TextStore::blockOfLine(qsizetype line, Sums *before) const
{
    return locate(ByLine, std::clamp<qsizetype>(line, 0, lineCount() - 1), before);
}

// before must not be null: the line's index within its block is worked out from it. A line outside
// the text is taken as the nearest one.
const TextStore::Block &TextStore::lineBlock(qsizetype line, qsizetype *k, Sums *before) const
{
    line = std::clamp<qsizetype>(line, 0, lineCount() - 1);
    const Block &blk = blocks[size_t(blockOfLine(line, before))];
    *k = line - before->lines;
    return blk;
}

qsizetype TextStore::lineStart(qsizetype line) const
{
    Sums before;
    qsizetype k;
    const Block &blk = lineBlock(line, &k, &before);
    return before.pos + blk.pstart[size_t(k)];
}

qsizetype TextStore::lineOfPosition(qsizetype p) const
{
    qsizetype start, length;
    return locateLine(p, &start, &length);
}

// Finds the line of p together with its start and its length without the break, in one lookup.
qsizetype TextStore::locateLine(qsizetype p, qsizetype *start, qsizetype *length) const
{
    Sums before;
    const qsizetype b = locate(ByPosition, std::clamp<qsizetype>(p, 0, positions()), &before);
    const Block &blk = blocks[size_t(b)];
    const qsizetype rel = std::clamp<qsizetype>(p - before.pos, 0, blk.positions);
    const qsizetype k = upperBoundNear(blk.pstart, 0, qsizetype(blk.pstart.size()), quint32(rel), nearLine + 1) - 1;
    // Only a hint for the next search, which starts around it. It may come from another block or
    // from positionInRawLines(); a poor hint costs time but does not change the result.
    nearLine = k;
    *start = before.pos + blk.pstart[size_t(k)];
    *length = blk.textLength(k);
    return before.lines + k;
}

QStringView TextStore::lineText(qsizetype line) const
{
    return lineSlice(line, 0, std::numeric_limits<qsizetype>::max());
}

// from and to are columns, clamped to the line's text, so the break is never part of the result.
// The view is subject to the same limit as that of Block::view().
QStringView TextStore::lineSlice(qsizetype line, qsizetype from, qsizetype to) const
{
    if (line < 0 || line >= lineCount())
        return QStringView();
    Sums before;
    qsizetype k;
    const Block &blk = lineBlock(line, &k, &before);
    const qsizetype n = blk.textLength(k);
    from = std::clamp<qsizetype>(from, 0, n);
    to = std::clamp<qsizetype>(to, from, n);
    return blk.view(blk.ustart[size_t(k)] + from, blk.ustart[size_t(k)] + to);
}

qsizetype TextStore::lineLength(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    Sums before;
    qsizetype k;
    return lineBlock(line, &k, &before).textLength(k);
}

// Gives the rest of the line's block, breaks included, and in next the first line behind it.
// Calling again with next until it reaches lineCount() walks the whole text without copying it.
QStringView TextStore::rawLinesFrom(qsizetype line, qsizetype *next) const
{
    if (line < 0 || line >= lineCount()) {
        *next = lineCount();
        return QStringView();
    }
    Sums before;
    qsizetype k;
    const Block &blk = lineBlock(line, &k, &before);
    *next = before.lines + blk.lines();
    return blk.view(blk.ustart[size_t(k)], blk.units);
}

// Turns a unit index in the view of rawLinesFrom(line) back into a position.
qsizetype TextStore::positionInRawLines(qsizetype line, qsizetype index) const
{
    Sums before;
    qsizetype first;
    const Block &blk = lineBlock(line, &first, &before);
    const qsizetype u = std::clamp<qsizetype>(blk.ustart[size_t(first)] + index, 0, blk.units);
    const qsizetype k = upperBoundNear(blk.ustart, 0, qsizetype(blk.ustart.size()), quint32(u), nearLine + 1) - 1;
    nearLine = k;
    // The limit maps both units of a CR LF to the break's one position: in "a", CR LF, "b", index
    // 2 is the LF and gives position 1.
    return before.pos + blk.pstart[size_t(k)] + std::min<qsizetype>(u - blk.ustart[size_t(k)], blk.textLength(k));
}

QStringView TextStore::lineBreak(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return QStringView();
    Sums before;
    qsizetype k;
    const Block &blk = lineBlock(line, &k, &before);
    const int bu = blk.breakUnits(k);
    return blk.view(blk.lineEndUnit(k) - bu, blk.lineEndUnit(k));
}

// ---- Editing ------------------------------------------------------------

qsizetype TextStore::unitOf(const Block &b, qsizetype k, qsizetype rel)
{
    // The column passes the text length when rel is the end of the block: for a block "ab", CR LF,
    // rel 3 is column 3 of a line of length 2 and gives unit 4.
    const qsizetype col = rel - b.pstart[size_t(k)];
    // Past the line's text lies only its break, one position of one or two units.
    return col > b.textLength(k) ? b.lineEndUnit(k) : b.ustart[size_t(k)] + col;
}

QChar TextStore::unitAt(qsizetype p) const
{
    if (p < 0 || p >= positions())
        return QChar();
    Sums before;
    const qsizetype b = locate(ByPosition, p, &before);
    const Block &blk = blocks[size_t(b)];
    const qsizetype rel = p - before.pos;
    const qsizetype k = upperBoundEven(blk.pstart, 0, qsizetype(blk.pstart.size()), quint32(rel)) - 1;
    // At the column behind the text this yields the break's first unit, so a CR LF reads as CR,
    // and an LF seen here is one that stands alone.
    const qsizetype col = rel - blk.pstart[size_t(k)];
    if (col < blk.textLength(k))
        return blk.unit(blk.ustart[size_t(k)] + col);
    return blk.breakUnits(k) > 0 ? blk.unit(blk.ustart[size_t(k)] + col) : QChar();
}

// Finds out whether the edit would bring a CR and an LF together that were two breaks: before for
// a lone CR that ends at from, after for a lone LF at to.
void TextStore::breaksJoined(qsizetype from, qsizetype to, QStringView raw, bool *before, bool *after) const
{
    // A lone CR before from; checked only when the new text would begin with an LF.
    const bool lfFirst = raw.isEmpty() ? unitAt(to) == u'\n' : raw.front() == u'\n';
    *before = false;
    if (lfFirst && from > 0) {
        const qsizetype line = lineOfPosition(from);
        *before = line > 0 && lineStart(line) == from && lineBreak(line - 1) == u"\r";
    }
    // With nothing inserted, the unit in front of the seam is the one before from, and only the
    // lone CR found above matters there.
    const bool crLast = raw.isEmpty() ? *before : raw.back() == u'\r';
    *after = crLast && unitAt(to) == u'\n';
}

// Takes the neighbouring CR or LF into the edit, so that the lines on both sides are parsed again
// and the pair becomes one break. Deleting X at [2, 3) in "a", CR, "X", LF, "b" becomes replacing
// [1, 4) by CR LF. One step suffices, as each lone break is one position.
void TextStore::widenToBreaks(qsizetype &from, qsizetype &to, QString &raw) const
{
    bool before, after;
    breaksJoined(from, to, raw, &before, &after);
    if (before) {
        --from;
        raw.prepend(u'\r');
    }
    if (after) {
        ++to;
        raw.append(u'\n');
    }
}

// Replaces the positions [from, to) by raw and reports what changed in positions and lines. Bounds
// are clamped and may come in either order. The change is first widened over breaks it would join;
// then it is made inside one block if that block keeps its final break, otherwise by rebuilding
// the blocks from the first to the last one touched.
TextStore::Edit TextStore::replace(qsizetype from, qsizetype to, QStringView raw)
{
    const qsizetype total = positions();
    const qsizetype linesBefore = lineCount();
    from = std::clamp<qsizetype>(from, 0, total);
    to = std::clamp<qsizetype>(to, 0, total);
    if (to < from)
        std::swap(from, to);
    const qsizetype givenFrom = from;
    // Whatever this finds out on the way is of the text before the change.
    struct Forget
    {
        TextStore &store;
        ~Forget() { store.forgetQueries(); }
    } forget{*this};
    forgetQueries();
    // Declared outside the braces because raw may point into it for the rest of the function.
    QString widened;
    {
        bool before, after;
        breaksJoined(from, to, raw, &before, &after);
        if (before || after) {
            widened = raw.toString();
            widenToBreaks(from, to, widened);
            raw = widened;
        }
    }
    Edit edit;
    edit.from = from;
    edit.removed = to - from;
    // Where the new text ends: from there on the text is the old one.
    auto finish = [&] {
        // Taken from the totals instead of raw.size(), which would count a CR LF twice.
        edit.inserted = positions() - (total - (to - from));
        // Counted from the start the caller gave, not the widened one: an LF inserted at position
        // 2 behind "a", CR gives from 1, inserted 1 and newEnd 0.
        edit.newEnd = from + edit.inserted - givenFrom;
        edit.newLines = edit.oldLines + (lineCount() - linesBefore);
        return std::move(edit);
    };
    const qsizetype lastBlock = qsizetype(blocks.size()) - 1;
    const qsizetype b1 = blockOfPosition(from);
    // to - 1 is the last replaced position, so a range that ends where a block ends does not draw
    // in the next block.
    qsizetype b2 = to > from ? blockOfPosition(to - 1) : b1;
    const Sums s1 = tree.prefix(b1);
    const qsizetype p1 = s1.pos;
    const qsizetype p2 = tree.prefix(b2).pos;
    auto lineIn = [](const Block &b, qsizetype rel) {
        return upperBoundEven(b.pstart, 0, qsizetype(b.pstart.size()), quint32(rel)) - 1;
    };

    // A range that reaches the end of a block other than the last takes its closing break, and its
    // last line may then run on into the next block; that case goes the longer way below.
    if (b1 == b2 && (to < p2 + blocks[size_t(b2)].positions || b2 == lastBlock)) {
        // Inside one block: splice its text and its line tables in place.
        Block &b = blocks[size_t(b1)];
        const qsizetype oldPos = b.positions, oldLines = b.lines();
        const qsizetype rel1 = from - p1, rel2 = to - p1;
        const qsizetype kp = lineIn(b, rel1), kq = lineIn(b, rel2);
        const qsizetype u1 = unitOf(b, kp, rel1);
        const qsizetype u2 = unitOf(b, kq, rel2);
        // rs to re spans the touched lines whole, from the start of the first to behind the break
        // of the last. That break is outside the replaced range, so after the splice the region
        // still ends where a line ends.
        const qsizetype rs = b.ustart[size_t(kp)];
        const qsizetype re = b.lineEndUnit(kq);
        const qsizetype oldRegionPos = (kq + 1 < b.lines() ? qsizetype(b.pstart[size_t(kq + 1)]) : b.positions)
                                       - b.pstart[size_t(kp)];
        const bool regionLast = b1 == lastBlock && kq == b.lines() - 1;
        edit.firstLine = s1.lines + kp;
        edit.oldLines = kq - kp + 1;

        // Inside one line's text, the line tables only shift.
        const bool inLine = widened.isEmpty() && kp == kq && rel2 - b.pstart[size_t(kp)] <= b.textLength(kp)
                            && !raw.contains(u'\r') && !raw.contains(u'\n');
        // Everything read from the line tables is worked out above, since the tables no longer
        // match the text after this call.
        const bool copied = b.splice(u1, u2, raw);
        const qsizetype du = raw.size() - (u2 - u1);
        if (inLine) {
            for (qsizetype k = kq + 1; k < b.lines(); ++k) {
                b.ustart[size_t(k)] = quint32(b.ustart[size_t(k)] + du);
                b.pstart[size_t(k)] = quint32(b.pstart[size_t(k)] + du);
            }
            b.positions += du;
            edit.inLine = true;
            edit.column = rel1 - b.pstart[size_t(kp)];
        } else {
            const QStringView region = b.view(rs, re + du);
            std::vector<quint32> us, ps;
            // dp is the change in positions and can differ from du, the change in units: inserting
            // a CR LF gives du 2 and dp 1.
            const qsizetype dp = parse(region, regionLast, us, ps) - oldRegionPos;
            const qsizetype pBase = b.pstart[size_t(kp)];
            const qsizetype n = qsizetype(us.size());
            if (n == 1 && kp == kq) {
                // One line changes, the line count stays. Shift what follows
                // in place.
                for (qsizetype k = kq + 1; k < b.lines(); ++k) {
                    b.ustart[size_t(k)] = quint32(b.ustart[size_t(k)] + du);
                    b.pstart[size_t(k)] = quint32(b.pstart[size_t(k)] + dp);
                }
                b.positions += dp;
            } else {
                // Lines before kp stay, kp..kq become the parsed lines, the
                // lines after shift.
                std::vector<quint32> nu, np;
                // For example, 10 lines of which 3 are touched and parse into 5 make 12.
                const size_t newCount = size_t(b.lines() - (kq - kp + 1) + n);
                nu.reserve(newCount);
                np.reserve(newCount);
                nu.insert(nu.end(), b.ustart.begin(), b.ustart.begin() + kp);
                np.insert(np.end(), b.pstart.begin(), b.pstart.begin() + kp);
                for (qsizetype i = 0; i < n; ++i) {
                    nu.push_back(quint32(rs + us[size_t(i)]));
                    np.push_back(quint32(pBase + ps[size_t(i)]));
                }
                for (qsizetype k = kq + 1; k < b.lines(); ++k) {
                    nu.push_back(quint32(b.ustart[size_t(k)] + du));
                    np.push_back(quint32(b.pstart[size_t(k)] + dp));
                }
                b.ustart = std::move(nu);
                b.pstart = std::move(np);
                b.positions += dp;
            }
        }

        if (b.units > 2 * blockSize && b.lines() > 1) {
            std::vector<Block> parts;
            // With the gap at the end, the units lie in one run from base on, which is what
            // makeBlocks() slices.
            b.moveGap(b.units);
            makeBlocks(b.buf, b.base, b.units, b1 == lastBlock, parts);
            // The reference b is not valid from here on.
            blocks.erase(blocks.begin() + b1);
            blocks.insert(blocks.begin() + b1, std::make_move_iterator(parts.begin()),
                          std::make_move_iterator(parts.end()));
            rebuildTrees();
        } else {
            tree.add(b1, {b.positions - oldPos, b.lines() - oldLines});
            // The start of b1 itself has not changed, only the starts of the blocks behind it.
            flatValid = std::min(flatValid, b1);
        }
        if (copied)
            releaseSparseBuffers();
        return finish();
    }

    // Across blocks: rebuild the blocks from the first to the last touched.
    const Block &first = blocks[size_t(b1)];
    const qsizetype rel1 = from - p1;
    const qsizetype kp = lineIn(first, rel1);
    const qsizetype u1 = unitOf(first, kp, rel1);
    qsizetype rel2 = to - p2;
    qsizetype kq = lineIn(blocks[size_t(b2)], rel2);
    qsizetype u2 = unitOf(blocks[size_t(b2)], kq, rel2);
    // Says whether the rebuilt text ends with a break, which a block other than the last must do.
    // It looks at the last part that is not empty: the rest of the last block, then raw, then what
    // precedes the edit.
    auto contentEndsLine = [&]() {
        const Block &last = blocks[size_t(b2)];
        if (u2 < last.units)
            return true; // the rest of a block always ends with a break
        if (!raw.isEmpty())
            return isBreakChar(raw.back());
        if (u1 > 0)
            return isBreakChar(first.unit(u1 - 1));
        return true; // nothing left of the range
    };
    // Takes in following blocks whole until the joined line finds its end: with blocks "a", "b"
    // and "c", each closed by an LF, deleting [1, 4) leaves an open "a", so the third block joins
    // it to give "a", "c", LF.
    while (b2 < lastBlock && !contentEndsLine()) {
        ++b2;
        u2 = 0;
        kq = 0;
    }
    const Block &last = blocks[size_t(b2)];
    const qsizetype tail = last.lines() - kq - 1;
    QString content;
    content.reserve(u1 + raw.size() + (last.units - u2));
    first.appendTo(content, 0, u1);
    content.append(raw.data(), raw.size());
    last.appendTo(content, u2, last.units);
    const bool isLast = b2 == lastBlock;

    std::vector<Block> made;
    // Nothing left in the middle of the text needs no block, while the end of the text needs one
    // even when empty, for its last line.
    if (!content.isEmpty() || isLast)
        makeBlocks(content, 0, content.size(), isLast, made);
    qsizetype madeLines = 0;
    for (const Block &m : made)
        madeLines += m.lines();
    qsizetype oldLines = 0;
    for (qsizetype b = b1; b <= b2; ++b)
        oldLines += blocks[size_t(b)].lines();
    // Lines before the edit and after it keep their text.
    const qsizetype keepFirst = std::min(kp, madeLines);
    // Limited so that the kept lines at both ends never overlap when the new text has fewer lines.
    const qsizetype keepTail = std::min(tail, madeLines - keepFirst);
    edit.firstLine = s1.lines + keepFirst;
    edit.oldLines = oldLines - keepFirst - keepTail;
    if (oldLines == madeLines) {
        // The edit keeps the number of lines (a replace-all over many
        // lines): a line whose text is the same as before is said so, and
        // the views keep its screen lines.
        edit.unchanged.assign(size_t(edit.oldLines), false);
        // Walks the old lines in step with the new ones; both sides have the same number of lines,
        // though their blocks may be cut differently. This has to happen before the old blocks are
        // erased.
        qsizetype ob = b1, ok = 0;
        qsizetype line = 0;
        for (const Block &m : made) {
            for (qsizetype k = 0; k < m.lines(); ++k, ++line) {
                if (line >= keepFirst && line < madeLines - keepTail) {
                    // Compares the text without its break, so a line that only changed its kind of
                    // break counts as unchanged.
                    const QStringView text = m.view(m.ustart[size_t(k)], m.ustart[size_t(k)] + m.textLength(k));
                    const Block &o = blocks[size_t(ob)];
                    edit.unchanged[size_t(line - keepFirst)] =
                        o.view(o.ustart[size_t(ok)], o.ustart[size_t(ok)] + o.textLength(ok)) == text;
                }
                if (++ok == blocks[size_t(ob)].lines()) {
                    ++ob;
                    ok = 0;
                }
            }
        }
    }

    // The references first and last are not valid from here on.
    blocks.erase(blocks.begin() + b1, blocks.begin() + b2 + 1);
    blocks.insert(blocks.begin() + b1, std::make_move_iterator(made.begin()),
                  std::make_move_iterator(made.end()));
    if (blocks.empty())
        makeBlocks(QString(), 0, 0, true, blocks);
    rebuildTrees();
    // The blocks just removed may have been the main users of a shared buffer that a few others
    // still hold.
    releaseSparseBuffers();
    return finish();
}
