#pragma once

#include <QString>
#include <QStringView>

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
    // Number of screen lines of one logical line (at least 1).
    using RowCounter = std::function<quint32(QStringView line)>;

    TextStore();

    void setText(QString text, const RowCounter &rows);
    QString text() const;
    QString textRange(qsizetype from, qsizetype to) const; // positions, raw breaks

    qsizetype positions() const;
    qsizetype lineCount() const; // logical lines, the last (possibly empty) one included
    qsizetype rowCount() const;  // screen lines of all logical lines

    qsizetype lineStart(qsizetype line) const; // position of the line's first character
    qsizetype lineOfPosition(qsizetype p) const;
    // The line's text without its break; valid until the next change.
    QStringView lineText(qsizetype line) const;
    // Characters of the line's break (0, 1 or 2 units; 0 only for the last line).
    QStringView lineBreak(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const { return lineText(line).size(); }

    qsizetype lineRows(qsizetype line) const;
    qsizetype firstRowOfLine(qsizetype line) const;
    // The logical line holding screen line row; *sub receives the row's index
    // within that line.
    qsizetype lineOfRow(qsizetype row, qsizetype *sub) const;

    // Replaces positions [from, to) with raw text (any breaks), re-counting the
    // screen lines of the lines it touched only. Returns the number of positions
    // the new text occupies.
    qsizetype replace(qsizetype from, qsizetype to, QStringView raw, const RowCounter &rows);
    // Counts the screen lines of every line again.
    void recount(const RowCounter &rows);

    static qsizetype positionsOf(QStringView raw);

private:
    struct Block
    {
        QString buf;
        qsizetype base = 0;
        qsizetype units = 0;
        qsizetype positions = 0;
        std::vector<quint32> ustart; // unit offset of each line
        std::vector<quint32> pstart; // position offset of each line
        std::vector<quint32> rowEnd; // screen lines of lines 0..k

        const QChar *data() const { return buf.constData() + base; }
        qsizetype lines() const { return qsizetype(ustart.size()); }
        qsizetype rows() const { return rowEnd.empty() ? 0 : rowEnd.back(); }
        qsizetype lineEndUnit(qsizetype k) const { return k + 1 < lines() ? ustart[k + 1] : units; }
        int breakUnits(qsizetype k) const;
        qsizetype textLength(qsizetype k) const { return lineEndUnit(k) - ustart[k] - breakUnits(k); }
        qsizetype linePositions(qsizetype k) const
        {
            return (k + 1 < lines() ? qsizetype(pstart[k + 1]) : positions) - pstart[k];
        }
        void detach();
    };

    class Fenwick
    {
    public:
        void build(const std::vector<qsizetype> &values);
        void add(qsizetype i, qsizetype delta);
        qsizetype prefix(qsizetype i) const; // sum of [0, i)
        qsizetype total() const { return sum; }
        // The index i with prefix(i) <= v < prefix(i + 1); clamped to size-1.
        qsizetype find(qsizetype v) const;

    private:
        std::vector<qsizetype> tree;
        qsizetype sum = 0;
        qsizetype top = 1;
    };

    static void parse(QStringView raw, bool last, std::vector<quint32> &ustart,
                      std::vector<quint32> &pstart);
    // Cuts raw text (a slice of buf) into blocks of about the block size.
    void makeBlocks(const QString &buf, qsizetype from, qsizetype units, bool last,
                    std::vector<Block> &out) const;
    void rebuildTrees();
    void updateTrees(qsizetype b, const Block &before);
    qsizetype blockOfPosition(qsizetype p) const;
    qsizetype blockOfLine(qsizetype line) const;
    void rebuildRows(Block &b, qsizetype from, const std::vector<quint32> &rowsOfLine) const;

    std::vector<Block> blocks;
    Fenwick posTree, lineTree, rowTree;
};
