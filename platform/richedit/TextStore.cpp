/*
 * Stores a text as blocks of whole lines and converts between positions, line numbers and
 * screen-line numbers. A lookup has two steps: a prefix-sum tree over the blocks finds the block
 * and what lies before it, then the block's own tables give the line. setText cuts the text,
 * counts screen lines and builds the trees; replace either splices one block and adjusts the
 * trees, or joins the touched blocks and builds the trees anew. Two invariants hold throughout:
 * there is at least one block with at least one line, and each block except the last ends with a
 * line break. Totals come from the trees, so these must follow every change to a block.
 */
#include "platform/richedit/TextStore.h"

#include <algorithm>

namespace {
// Large enough that the trees stay small, small enough that an edit inside a
// block moves little memory.
constexpr qsizetype BlockUnits = 32768;

bool isBreakChar(QChar c) { return c == u'\n' || c == u'\r'; }
} // namespace

// ---- Fenwick tree ------------------------------------------------------

void TextStore::Fenwick::build(const std::vector<qsizetype> &values)
{
    // Builds in linear time: each slot is complete when the loop reaches it and is then added to
    // the one slot above it that covers it. Values {3, 1, 4} give the slots 3, 4, 4 (slot 2 covers
    // the first two values) and the sum 8.
    const qsizetype n = qsizetype(values.size());
    tree.assign(size_t(n + 1), 0);
    sum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        tree[size_t(i + 1)] += values[size_t(i)];
        sum += values[size_t(i)];
        const qsizetype j = (i + 1) + ((i + 1) & -(i + 1));
        if (j <= n)
            tree[size_t(j)] += tree[size_t(i + 1)];
    }
    // top is the largest power of two not above n, the first step of the descent in find; for
    // three values it is 2.
    top = 1;
    while (top * 2 <= n)
        top *= 2;
}

// Walks up through the slots that cover value i. The number of values cannot change here; when
// blocks are added or removed the tree has to be built again.
void TextStore::Fenwick::add(qsizetype i, qsizetype delta)
{
    sum += delta;
    const qsizetype n = qsizetype(tree.size()) - 1;
    for (qsizetype j = i + 1; j <= n; j += j & -j)
        tree[size_t(j)] += delta;
}

qsizetype TextStore::Fenwick::prefix(qsizetype i) const
{
    qsizetype s = 0;
    // Dropping the lowest set bit moves to the slot that ends where this one begins, so i = 0
    // reads nothing and gives 0.
    for (qsizetype j = i; j > 0; j -= j & -j)
        s += tree[size_t(j)];
    return s;
}

// Descends by halving steps, taking a slot whenever its sum still fits into v. With {3, 1, 4}, v =
// 4 takes slot 2 (sum 4) and stops at index 2. The values must not be negative and there must be
// at least one.
qsizetype TextStore::Fenwick::find(qsizetype v) const
{
    const qsizetype n = qsizetype(tree.size()) - 1;
    qsizetype pos = 0;
    for (qsizetype step = top; step > 0; step >>= 1) {
        if (pos + step <= n && tree[size_t(pos + step)] <= v) {
            pos += step;
            v -= tree[size_t(pos)];
        }
    }
    // v equal to the total steps past every value, so the clamp gives the last index. The position
    // at the very end of the text thus falls into the last block, even when that block is empty.
    return std::min(pos, n - 1);
}

// ---- Blocks -------------------------------------------------------------

int TextStore::Block::breakUnits(qsizetype k) const
{
    const qsizetype s = ustart[size_t(k)];
    const qsizetype e = lineEndUnit(k);
    if (e == s)
        return 0;
    const QChar *d = data();
    const QChar c = d[e - 1];
    // The unit before the line feed counts only if it belongs to this line, hence the test against
    // s.
    if (c == u'\n')
        return (e - 2 >= s && d[e - 2] == u'\r') ? 2 : 1;
    return c == u'\r' ? 1 : 0;
}

// Makes the block the sole owner of a buffer that holds exactly its own units from index 0.
// Without this an edit would use block offsets on a buffer that other blocks may share. A block
// already in that state is not copied again.
void TextStore::Block::detach()
{
    if (base != 0 || buf.size() != units || !buf.isDetached()) {
        buf = QString(data(), units);
        base = 0;
    }
}

TextStore::TextStore()
{
    // Even an empty text makes one block with one empty line, so the queries can use blocks[0] and
    // lineCount() - 1 without a check.
    setText(QString(), [](QStringView) { return 1u; });
}

// Fills the unit and position offset of each line start, relative to raw. Both tables run in step
// and differ by the number of CR LF pairs passed so far: "a\r\nb\n" with last set gives the unit
// offsets 0, 3, 5 and the position offsets 0, 2, 4.
void TextStore::parse(QStringView raw, bool last, std::vector<quint32> &ustart,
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
        const char16_t c = s[i];
        // Nearly all text lies above CR, so this one comparison skips it; tabs and other low
        // controls drop out in the last branch below.
        if (c > u'\r')
            continue;
        qsizetype next;
        if (c == u'\n') {
            next = i + 1;
        } else if (c == u'\r') {
            if (i + 1 < n && s[i + 1] == u'\n') {
                ++crlf;
                ++i;
                next = i + 1;
            } else {
                next = i + 1;
            }
        } else {
            continue;
        }
        // A break at the very end opens an empty line only at the end of the whole text. Elsewhere
        // the next line is already the first of what follows, and adding it here would count it
        // twice.
        if (next == n && !last)
            break;
        ustart.push_back(quint32(next));
        pstart.push_back(quint32(next - crlf));
    }
}

// Each unit is one position, except that a CR LF pair counts once: "a\r\nb" has four units and
// three positions.
qsizetype TextStore::positionsOf(QStringView raw)
{
    qsizetype n = raw.size();
    for (qsizetype i = 0; i + 1 < raw.size(); ++i)
        if (raw[i] == u'\r' && raw[i + 1] == u'\n')
            --n;
    return n;
}

// With last false, raw must be non-empty and end with a break, since an empty slice would still
// yield one empty line. The blocks share buf instead of copying it, and their offsets are rebased
// to their own first line.
void TextStore::makeBlocks(const QString &buf, qsizetype from, qsizetype units, bool last,
                           std::vector<Block> &out) const
{
    std::vector<quint32> us, ps;
    const QStringView raw = QStringView(buf).mid(from, units);
    parse(raw, last, us, ps);
    const qsizetype total = TextStore::positionsOf(raw);
    const qsizetype lines = qsizetype(us.size());
    qsizetype i = 0;
    while (i < lines) {
        const qsizetype su = us[size_t(i)];
        qsizetype j = i + 1;
        // A block takes the lines that start less than BlockUnits after its first one. A line is
        // never split, so a block can be longer than that by the rest of its last line, and one
        // huge line forms a block by itself.
        while (j < lines && qsizetype(us[size_t(j)]) - su < BlockUnits)
            ++j;
        Block b;
        b.buf = buf;
        b.base = from + su;
        b.units = (j < lines ? qsizetype(us[size_t(j)]) : units) - su;
        b.positions = (j < lines ? qsizetype(ps[size_t(j)]) : total) - ps[size_t(i)];
        b.ustart.reserve(size_t(j - i));
        b.pstart.reserve(size_t(j - i));
        for (qsizetype k = i; k < j; ++k) {
            b.ustart.push_back(quint32(us[size_t(k)] - su));
            b.pstart.push_back(quint32(ps[size_t(k)] - ps[size_t(i)]));
        }
        // The row counts are only placeholders; the caller has to fill them through recount or
        // rebuildRows before the trees are built.
        b.rowEnd.assign(size_t(j - i), 0);
        out.push_back(std::move(b));
        i = j;
    }
}

void TextStore::rebuildTrees()
{
    std::vector<qsizetype> p, l, r;
    p.reserve(blocks.size());
    l.reserve(blocks.size());
    r.reserve(blocks.size());
    for (const Block &b : blocks) {
        p.push_back(b.positions);
        l.push_back(b.lines());
        r.push_back(b.rows());
    }
    posTree.build(p);
    lineTree.build(l);
    rowTree.build(r);
}

// Turns rows per line into running sums: {2, 1, 3} becomes {2, 3, 6}. With from above 0 the sum
// goes on from the entry before it, which must still be right.
void TextStore::rebuildRows(Block &b, qsizetype from, const std::vector<quint32> &rowsOfLine) const
{
    b.rowEnd.resize(b.ustart.size());
    quint32 acc = from > 0 ? b.rowEnd[size_t(from - 1)] : 0;
    for (size_t k = size_t(from); k < b.ustart.size(); ++k) {
        acc += rowsOfLine[k];
        b.rowEnd[k] = acc;
    }
}

// ---- Whole text ---------------------------------------------------------

void TextStore::setText(QString text, const RowCounter &rows)
{
    blocks.clear();
    // Gives back spare capacity, because the blocks go on holding this very buffer.
    text.squeeze();
    makeBlocks(text, 0, text.size(), true, blocks);
    recount(rows);
}

void TextStore::recount(const RowCounter &rows)
{
    for (Block &b : blocks) {
        quint32 acc = 0;
        const QChar *d = b.data();
        for (qsizetype k = 0; k < b.lines(); ++k) {
            acc += rows(QStringView(d + b.ustart[size_t(k)], b.textLength(k)));
            b.rowEnd[size_t(k)] = acc;
        }
    }
    rebuildTrees();
}

QString TextStore::text() const
{
    if (blocks.size() == 1 && blocks[0].base == 0 && blocks[0].buf.size() == blocks[0].units)
        return blocks[0].buf;
    // Untouched since setText: every block is still a slice of one buffer.
    const QString &first = blocks[0].buf;
    // If the blocks lie end to end in the same buffer and cover all of it, that buffer is the text
    // and can be returned without joining. The units are summed in any case, as they size the
    // joined string otherwise.
    bool oneBuffer = blocks[0].base == 0;
    qsizetype units = 0;
    for (const Block &b : blocks) {
        if (!oneBuffer || b.buf.constData() != first.constData() || b.base != units) {
            oneBuffer = false;
        }
        units += b.units;
    }
    if (oneBuffer && units == first.size())
        return first;
    QString out;
    out.reserve(units);
    for (const Block &b : blocks)
        out.append(b.data(), b.units);
    return out;
}

QString TextStore::textRange(qsizetype from, qsizetype to) const
{
    from = std::clamp<qsizetype>(from, 0, positions());
    to = std::clamp<qsizetype>(to, 0, positions());
    if (to <= from)
        return QString();
    QString out;
    qsizetype b = blockOfPosition(from);
    qsizetype rel = from - posTree.prefix(b);
    qsizetype remaining = to - from;
    while (remaining > 0 && b < qsizetype(blocks.size())) {
        const Block &blk = blocks[size_t(b)];
        // The last line start not beyond rel is the line that holds it. Inside a line positions
        // and units advance together, so the distance from the line start carries over to units.
        qsizetype k = qsizetype(std::upper_bound(blk.pstart.begin(), blk.pstart.end(), quint32(rel))
                                - blk.pstart.begin()) - 1;
        qsizetype u = blk.ustart[size_t(k)] + (rel - blk.pstart[size_t(k)]);
        // Walk line by line within the block.
        while (remaining > 0 && k < blk.lines()) {
            const qsizetype textEnd = blk.ustart[size_t(k)] + blk.textLength(k);
            // take is 0 when the range starts right at the break; only the break is then copied.
            const qsizetype take = std::min(remaining, textEnd - u);
            if (take > 0) {
                out.append(blk.data() + u, take);
                remaining -= take;
                u += take;
            }
            if (remaining == 0)
                break;
            const int bu = blk.breakUnits(k);
            if (bu > 0) {
                // A break is copied whole but uses up one position, so the range [1, 2) of
                // "a\r\nb" returns "\r\n".
                out.append(blk.data() + textEnd, bu);
                --remaining;
            }
            ++k;
            if (k < blk.lines())
                u = blk.ustart[size_t(k)];
        }
        ++b;
        // Further blocks are read from their first line on.
        rel = 0;
    }
    return out;
}

qsizetype TextStore::positions() const { return posTree.total(); }
qsizetype TextStore::lineCount() const { return lineTree.total(); }
qsizetype TextStore::rowCount() const { return rowTree.total(); }

qsizetype TextStore::blockOfPosition(qsizetype p) const
{
    // A position on the border of two blocks belongs to the later one, where it is the start of
    // the first line.
    return posTree.find(std::clamp<qsizetype>(p, 0, positions()));
}

qsizetype TextStore::blockOfLine(qsizetype line) const
{
    return lineTree.find(std::clamp<qsizetype>(line, 0, lineCount() - 1));
}

qsizetype TextStore::lineStart(qsizetype line) const
{
    line = std::clamp<qsizetype>(line, 0, lineCount() - 1);
    const qsizetype b = blockOfLine(line);
    const qsizetype k = line - lineTree.prefix(b);
    return posTree.prefix(b) + blocks[size_t(b)].pstart[size_t(k)];
}

qsizetype TextStore::lineOfPosition(qsizetype p) const
{
    const qsizetype b = blockOfPosition(p);
    const Block &blk = blocks[size_t(b)];
    const qsizetype rel = std::clamp<qsizetype>(p - posTree.prefix(b), 0, blk.positions);
    const qsizetype k = qsizetype(std::upper_bound(blk.pstart.begin(), blk.pstart.end(), quint32(rel))
                                  - blk.pstart.begin()) - 1;
    return lineTree.prefix(b) + k;
}

QStringView TextStore::lineText(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return QStringView();
    const qsizetype b = blockOfLine(line);
    const qsizetype k = line - lineTree.prefix(b);
    const Block &blk = blocks[size_t(b)];
    return QStringView(blk.data() + blk.ustart[size_t(k)], blk.textLength(k));
}

QStringView TextStore::lineBreak(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return QStringView();
    const qsizetype b = blockOfLine(line);
    const qsizetype k = line - lineTree.prefix(b);
    const Block &blk = blocks[size_t(b)];
    const int bu = blk.breakUnits(k);
    return QStringView(blk.data() + blk.lineEndUnit(k) - bu, bu);
}

qsizetype TextStore::lineRows(qsizetype line) const
{
    if (line < 0 || line >= lineCount())
        return 1;
    const qsizetype b = blockOfLine(line);
    const qsizetype k = line - lineTree.prefix(b);
    const Block &blk = blocks[size_t(b)];
    // rowEnd holds running sums, so a line's own count is the difference to the entry before it.
    return blk.rowEnd[size_t(k)] - (k > 0 ? blk.rowEnd[size_t(k - 1)] : 0);
}

qsizetype TextStore::firstRowOfLine(qsizetype line) const
{
    line = std::clamp<qsizetype>(line, 0, lineCount() - 1);
    const qsizetype b = blockOfLine(line);
    const qsizetype k = line - lineTree.prefix(b);
    const Block &blk = blocks[size_t(b)];
    return rowTree.prefix(b) + (k > 0 ? blk.rowEnd[size_t(k - 1)] : 0);
}

qsizetype TextStore::lineOfRow(qsizetype row, qsizetype *sub) const
{
    row = std::clamp<qsizetype>(row, 0, rowCount() - 1);
    const qsizetype b = rowTree.find(row);
    const Block &blk = blocks[size_t(b)];
    const qsizetype rel = row - rowTree.prefix(b);
    qsizetype k = qsizetype(std::upper_bound(blk.rowEnd.begin(), blk.rowEnd.end(), quint32(rel))
                            - blk.rowEnd.begin());
    if (k >= blk.lines())
        k = blk.lines() - 1;
    const qsizetype first = k > 0 ? blk.rowEnd[size_t(k - 1)] : 0;
    const qsizetype rowsHere = blk.rowEnd[size_t(k)] - first;
    if (sub)
        *sub = std::clamp<qsizetype>(rel - first, 0, rowsHere - 1);
    return lineTree.prefix(b) + k;
}

// ---- Editing ------------------------------------------------------------

qsizetype TextStore::replace(qsizetype from, qsizetype to, QStringView raw, const RowCounter &rows)
{
    const qsizetype total = positions();
    from = std::clamp<qsizetype>(from, 0, total);
    to = std::clamp<qsizetype>(to, 0, total);
    if (to < from)
        std::swap(from, to);
    const qsizetype lastBlock = qsizetype(blocks.size()) - 1;
    const qsizetype b1 = blockOfPosition(from);
    // Looks up the last position removed rather than to itself, so a range that ends on a block
    // border does not touch the block behind it.
    qsizetype b2 = to > from ? blockOfPosition(to - 1) : b1;
    const qsizetype p1 = posTree.prefix(b1);
    const qsizetype p2 = posTree.prefix(b2);
    auto lineIn = [](const Block &b, qsizetype rel) {
        return qsizetype(std::upper_bound(b.pstart.begin(), b.pstart.end(), quint32(rel))
                         - b.pstart.begin()) - 1;
    };

    // Splicing in place needs the line that holds position to to lie in this block. A range
    // reaching the end of a block other than the last does not have that line here.
    if (b1 == b2 && (to < p2 + blocks[size_t(b2)].positions || b2 == lastBlock)) {
        // Inside one block: splice its text and its line tables in place.
        Block &b = blocks[size_t(b1)];
        const qsizetype oldPos = b.positions, oldLines = b.lines(), oldRows = b.rows();
        const qsizetype rel1 = from - p1, rel2 = to - p1;
        const qsizetype kp = lineIn(b, rel1), kq = lineIn(b, rel2);
        const qsizetype u1 = b.ustart[size_t(kp)] + (rel1 - b.pstart[size_t(kp)]);
        const qsizetype u2 = b.ustart[size_t(kq)] + (rel2 - b.pstart[size_t(kq)]);
        // From here on whole lines kp to kq are the region: only they are parsed and counted
        // again, while the lines before keep their entries and those after are merely shifted.
        const qsizetype rs = b.ustart[size_t(kp)];
        const qsizetype re = b.lineEndUnit(kq);
        const qsizetype oldRegionPos = (kq + 1 < b.lines() ? qsizetype(b.pstart[size_t(kq + 1)]) : b.positions)
                                       - b.pstart[size_t(kp)];
        // Only the last line of the whole text may lack a break, so parse must be told whether the
        // region reaches it.
        const bool regionLast = b1 == lastBlock && kq == b.lines() - 1;
        // The per-line counts are taken out of the running sums before the tables change, so that
        // untouched lines need not be wrapped again.
        std::vector<quint32> rowsPer(size_t(b.lines()));
        for (qsizetype k = 0; k < b.lines(); ++k)
            rowsPer[size_t(k)] = b.rowEnd[size_t(k)] - (k > 0 ? b.rowEnd[size_t(k - 1)] : 0);

        // u1 and u2 count from the start of the block and are valid indexes into buf only after
        // this call.
        b.detach();
        b.buf.replace(u1, u2 - u1, raw.data(), raw.size());
        const qsizetype du = raw.size() - (u2 - u1);
        const QStringView region = QStringView(b.buf).mid(rs, re + du - rs);
        std::vector<quint32> us, ps;
        parse(region, regionLast, us, ps);
        const qsizetype newRegionPos = positionsOf(region);
        // Units and positions shift by different amounts: inserting "\r\n" into a line gives du =
        // 2 but dp = 1.
        const qsizetype dp = newRegionPos - oldRegionPos;
        const qsizetype pBase = b.pstart[size_t(kp)];
        const qsizetype n = qsizetype(us.size());

        std::vector<quint32> nu, np, nr;
        const size_t newCount = size_t(b.lines() - (kq - kp + 1) + n);
        nu.reserve(newCount);
        np.reserve(newCount);
        nr.reserve(newCount);
        for (qsizetype k = 0; k < kp; ++k) {
            nu.push_back(b.ustart[size_t(k)]);
            np.push_back(b.pstart[size_t(k)]);
            nr.push_back(rowsPer[size_t(k)]);
        }
        for (qsizetype i = 0; i < n; ++i) {
            nu.push_back(quint32(rs + us[size_t(i)]));
            np.push_back(quint32(pBase + ps[size_t(i)]));
            nr.push_back(0);
        }
        for (qsizetype k = kq + 1; k < b.lines(); ++k) {
            nu.push_back(quint32(b.ustart[size_t(k)] + du));
            np.push_back(quint32(b.pstart[size_t(k)] + dp));
            nr.push_back(rowsPer[size_t(k)]);
        }
        // textLength reads these tables and units, so they are all replaced before the new lines
        // are counted below.
        b.ustart = std::move(nu);
        b.pstart = std::move(np);
        b.units += du;
        b.positions += dp;
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype k = kp + i;
            // The trees still describe the old text at this point, so rows should work from the
            // view it is given alone.
            nr[size_t(k)] = rows(QStringView(b.data() + b.ustart[size_t(k)], b.textLength(k)));
        }
        rebuildRows(b, 0, nr);

        // Splitting only at twice the block size keeps a block near the limit from being cut on
        // every edit. A single long line cannot be split and stays as it is.
        if (b.units > 2 * BlockUnits && b.lines() > 1) {
            std::vector<Block> parts;
            makeBlocks(b.buf, 0, b.units, b1 == lastBlock, parts);
            qsizetype line = 0;
            for (Block &part : parts) {
                std::vector<quint32> pr(part.ustart.size());
                // The parts hold the same lines in the same order, so their row counts are handed
                // out from nr without wrapping anything again.
                for (size_t k = 0; k < pr.size(); ++k)
                    pr[k] = nr[size_t(line) + k];
                line += part.lines();
                rebuildRows(part, 0, pr);
            }
            // This ends the life of b; the parts keep the buffer alive through their own
            // references.
            blocks.erase(blocks.begin() + b1);
            blocks.insert(blocks.begin() + b1, std::make_move_iterator(parts.begin()),
                          std::make_move_iterator(parts.end()));
            rebuildTrees();
        } else {
            // The number of blocks is the same, so adding the differences is enough and costs
            // O(log n) per tree.
            posTree.add(b1, b.positions - oldPos);
            lineTree.add(b1, b.lines() - oldLines);
            rowTree.add(b1, b.rows() - oldRows);
        }
        // The result is the new total less the positions that were kept. With 10 positions,
        // replacing 3 of them by "x\r\ny" leaves 10, and 10 - 7 = 3.
        return positions() - (total - (to - from));
    }

    // Across blocks: rebuild the blocks from the first to the last touched.
    const Block &first = blocks[size_t(b1)];
    const qsizetype rel1 = from - p1;
    const qsizetype kp = lineIn(first, rel1);
    const qsizetype u1 = first.ustart[size_t(kp)] + (rel1 - first.pstart[size_t(kp)]);
    qsizetype rel2 = to - p2;
    qsizetype kq = lineIn(blocks[size_t(b2)], rel2);
    qsizetype u2 = blocks[size_t(b2)].ustart[size_t(kq)] + (rel2 - blocks[size_t(b2)].pstart[size_t(kq)]);
    auto contentEndsLine = [&]() {
        const Block &last = blocks[size_t(b2)];
        if (u2 < last.units)
            return true; // the rest of a block always ends with a break
        // Nothing of the last touched block is left here, so the end of raw decides, or, without
        // raw, the last unit kept from the first block.
        if (!raw.isEmpty())
            return isBreakChar(raw.back());
        if (u1 > 0)
            return isBreakChar(first.data()[u1 - 1]);
        return true; // nothing left of the range
    };
    // If the joined text stopped in the middle of a line, a block without a final break would
    // stand before others. The next block is therefore taken in whole, and its first line becomes
    // the end of the joined line.
    while (b2 < lastBlock && !contentEndsLine()) {
        ++b2;
        u2 = 0;
        kq = 0;
    }
    const Block &last = blocks[size_t(b2)];
    // The lines after kq are not touched and keep their row counts.
    const qsizetype tail = last.lines() - kq - 1;
    std::vector<quint32> firstRows(static_cast<size_t>(kp)), tailRows(static_cast<size_t>(tail));
    for (qsizetype k = 0; k < kp; ++k)
        firstRows[size_t(k)] = first.rowEnd[size_t(k)] - (k > 0 ? first.rowEnd[size_t(k - 1)] : 0);
    for (qsizetype i = 0; i < tail; ++i) {
        const qsizetype k = kq + 1 + i;
        tailRows[size_t(i)] = last.rowEnd[size_t(k)] - last.rowEnd[size_t(k - 1)];
    }
    QString content;
    content.reserve(u1 + raw.size() + (last.units - u2));
    content.append(first.data(), u1);
    content.append(raw.data(), raw.size());
    content.append(last.data() + u2, last.units - u2);
    const bool isLast = b2 == lastBlock;

    std::vector<Block> made;
    // Empty content in front of other blocks must produce no block, or makeBlocks would add an
    // empty line there. At the end of the text that empty line is wanted.
    if (!content.isEmpty() || isLast)
        makeBlocks(content, 0, content.size(), isLast, made);
    qsizetype madeLines = 0;
    for (const Block &m : made)
        madeLines += m.lines();
    qsizetype line = 0;
    for (Block &m : made) {
        std::vector<quint32> pr(m.ustart.size(), 0u);
        for (qsizetype k = 0; k < m.lines(); ++k, ++line) {
            if (line < kp && line < madeLines - tail)
                pr[size_t(k)] = firstRows[size_t(line)];
            else if (line >= madeLines - tail)
                pr[size_t(k)] = tailRows[size_t(line - (madeLines - tail))];
            else
                pr[size_t(k)] = rows(QStringView(m.data() + m.ustart[size_t(k)], m.textLength(k)));
        }
        rebuildRows(m, 0, pr);
    }
    // first and last refer into blocks, so all that is needed from them has been copied before
    // this.
    blocks.erase(blocks.begin() + b1, blocks.begin() + b2 + 1);
    blocks.insert(blocks.begin() + b1, std::make_move_iterator(made.begin()),
                  std::make_move_iterator(made.end()));
    if (blocks.empty()) {
        makeBlocks(QString(), 0, 0, true, blocks);
        std::vector<quint32> one{rows(QStringView())};
        rebuildRows(blocks[0], 0, one);
    }
    // The number of blocks may have changed, which the trees cannot take up through add.
    rebuildTrees();
    return positions() - (total - (to - from));
}
