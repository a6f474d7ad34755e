#pragma once

// The plain-text model of the text control, shared by the model test and
// the fuzz target of the control.
#include "FixedCellEdit.h"
#include "platform/Clipboard.h"
#include "textview/TextEdit.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The plain-text view of a text: where each logical line starts, in
// positions (a CR followed by an LF is one break, one position).
inline std::vector<qsizetype> plainLineStarts(const QString &text)
{
    std::vector<qsizetype> starts{0};
    qsizetype pos = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++pos) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (text[i] == u'\r' || text[i] == u'\n')
            starts.push_back(pos + 1);
    }
    return starts;
}

// Where a query of an edited control differs from a control freshly loaded
// with the same text (same font, rectangle, wrap and storage blocks) or from
// the plain text's own lines; empty when none does. Every `step`-th
// position is tried (1: all).
inline std::string differenceFromFreshLoad(const FixedCellEdit &e, FixedCellEdit &fresh, qsizetype step = 1)
{
    const QString text = e.edit.text();
    fresh.edit.setText(text);
    const TextEdit &a = e.edit, &b = fresh.edit;
    auto fail = [](const char *what, qsizetype at, qsizetype got, qsizetype want) {
        std::ostringstream s;
        s << what << " at " << at << ": " << got << ", freshly loaded " << want;
        return s.str();
    };
    if (a.textLength() != b.textLength())
        return fail("textLength", 0, a.textLength(), b.textLength());
    const std::vector<qsizetype> starts = plainLineStarts(text);
    const qsizetype plainPositions = text.size() - text.count(QLatin1String("\r\n"));
    if (a.textLength() != plainPositions)
        return fail("TextLength of the plain text", 0, a.textLength(), plainPositions);
    if (a.lines().count() != b.lines().count())
        return fail("Lines().Count()", 0, a.lines().count(), b.lines().count());
    if (a.screenLineCount() != b.screenLineCount())
        return fail("screenLineCount", 0, a.screenLineCount(), b.screenLineCount());
    if (!a.wordWrap()) {
        for (size_t i = 0; i < starts.size(); ++i)
            if (a.lineIndex(qsizetype(i)) != starts[i])
                return fail("LineIndex of the plain text", qsizetype(i), a.lineIndex(qsizetype(i)), starts[i]);
    }
    for (qsizetype row = 0; row <= b.screenLineCount(); ++row) {
        if (a.lineIndex(row) != b.lineIndex(row))
            return fail("lineIndex", row, a.lineIndex(row), b.lineIndex(row));
        if (a.lineLength(row) != b.lineLength(row))
            return fail("lineLength", row, a.lineLength(row), b.lineLength(row));
        if (a.lines().lineView(row) != b.lines().lineView(row))
            return "line " + std::to_string(row) + ": \"" + a.lines()[row].toStdString() + "\", freshly loaded \""
                   + b.lines()[row].toStdString() + "\"";
    }
    for (qsizetype p = 0; p <= b.textLength() + 1; p += step)
        if (a.lineFromChar(p) != b.lineFromChar(p))
            return fail("lineFromChar", p, a.lineFromChar(p), b.lineFromChar(p));
    if (a.lineFromChar(b.textLength()) != b.lineFromChar(b.textLength()))
        return fail("lineFromChar", b.textLength(), a.lineFromChar(b.textLength()), b.lineFromChar(b.textLength()));
    return std::string();
}

// Where the screen lines of a control fail to cut its text into rows: each
// row starting where the one before it ended (at a wrap point) or after its
// break (at the end of a logical line), every row's start belonging to that
// row, the last ending at the text's end. Empty when they cut it so. Holds
// while the rows wait to be wrapped again after a restyle, too.
inline std::string partitionFault(const TextEdit &a)
{
    const qsizetype rows = a.screenLineCount();
    qsizetype expected = 0, breaks = 0;
    for (qsizetype row = 0; row < rows; ++row) {
        const qsizetype start = a.lineIndex(row);
        if (start != expected)
            return "row " + std::to_string(row) + " starts at " + std::to_string(start) + ", the row before ends at "
                   + std::to_string(expected);
        if (a.lineFromChar(start) != row)
            return "the start " + std::to_string(start) + " of row " + std::to_string(row) + " is on row "
                   + std::to_string(a.lineFromChar(start));
        const qsizetype end = start + a.lineLength(row);
        const qsizetype next = row + 1 < rows ? a.lineIndex(row + 1) : a.textLength();
        if (next != end && next != end + 1)
            return "row " + std::to_string(row) + " ends at " + std::to_string(end) + ", the next starts at "
                   + std::to_string(next);
        if (next == end + 1) {
            if (a.logicalLineOfPosition(end) + 1 != a.logicalLineOfPosition(next))
                return "row " + std::to_string(row) + " skips a position that is no break";
            ++breaks;
        } else if (row + 1 < rows && a.logicalLineOfPosition(end) != a.logicalLineOfPosition(next)) {
            return "row " + std::to_string(row) + " runs into the next logical line";
        }
        expected = next;
    }
    if (expected != a.textLength() || breaks != a.logicalLineCount() - 1)
        return "the rows end at " + std::to_string(expected) + " with " + std::to_string(breaks) + " breaks, the text at "
               + std::to_string(a.textLength()) + " with " + std::to_string(a.logicalLineCount() - 1);
    return std::string();
}

// Random edits of every kind a user or the program makes (replacing the
// selection, typing, Backspace and Delete, paste, input-method commits, line
// sets, replacements of many pieces at once, undo), each applied to a control and to a plain string. After each
// step the control's text must be the string, its tables those of a freshly
// loaded control, and each undo must give back exactly the text before its
// step. The choices come from `choose` (a seeded generator in the model
// test, the input in the fuzz target); small storage blocks make edits meet
// block boundaries everywhere.
class EditModelRun
{
public:
    using Chooser = std::function<quint32()>;

    // longLineUnits > 0: the text also holds lines of about that many units
    // (longer than a storage block of the real size, each alone in its
    // block), and one step in ten inserts or deletes a stretch of more than
    // a block's units inside one of them.
    //
    // restyles: a longer text in a view of two rows; steps also change the
    // wrap width, the font and the wrap, each wrapped again a few units a
    // turn of the event loop, and edits and queries come while that waits
    // (check then drains the event loop only now and then).
    EditModelRun(Chooser choose, int columns, qsizetype blockUnits, qsizetype longLineUnits = 0, bool restyles = false)
        : e(columns, restyles ? 40 : 300), fresh(columns), rng(std::move(choose)), longLines(longLineUnits),
          restyling(restyles)
    {
        for (FixedCellEdit *c : {&e, &fresh}) {
            c->edit.setStorageBlockUnits(blockUnits);
            c->edit.show();
        }
        e.edit.setFocus();
        e.edit.setMaxLength(1 << 20);
        for (int n = int(rng() % 40) + (restyling ? 150 : 0); n > 0; --n)
            model += piece();
        if (restyling) {
            // Lines long enough that an edit in them leaves a tail of rows
            // to be wrapped later.
            for (int n = 0; n < 2; ++n)
                model += documentBreak() + longRun(100 + qsizetype(rng() % 400)) + documentBreak() + randomText(10);
            e.edit.setWrapSliceUnits(1 + qsizetype(rng() % 40));
        }
        if (longLines > 0) {
            for (int n = 0; n < 2; ++n)
                model += documentBreak() + longRun(longLines) + documentBreak() + randomText(10);
            e.edit.setMaxLength(qsizetype(1) << 30);
        }
        e.edit.setText(model);
    }

    void step()
    {
        if (longLines > 0 && rng() % 10 == 0) {
            longStretch();
            return;
        }
        if (restyling && rng() % 4 == 0) {
            restyle();
            return;
        }
        switch (rng() % 10) {
        case 0:
        case 1: replaceSelection(); break;
        case 2: typeRun(); break;
        case 3: deleteKey(rng() % 2 == 0 ? Qt::Key_Backspace : Qt::Key_Delete); break;
        case 4: paste(); break;
        case 5: commitFromInputMethod(); break;
        case 6: setLine(); break;
        case 7: replacePieces(); break;
        default: undo(); break;
        }
    }

    // The control the steps edit.
    TextEdit &control() { return e.edit; }

    // What differs after the last step; empty when nothing does.
    std::string check()
    {
        if (e.edit.text() != model)
            return "text " + printable(e.edit.text()) + ", plain " + printable(model);
        if (e.edit.canUndo() != !undoStack.empty())
            return std::string("CanUndo ") + (e.edit.canUndo() ? "true" : "false");
        if (restyling) {
            if (std::string fault = partitionFault(e.edit); !fault.empty())
                return (e.edit.screenLinesPending() ? "waiting to be wrapped: " : "") + fault;
            if (rng() % 3 != 0)
                return std::string();
            // Once the event loop has wrapped every line, as a fresh load.
            for (int turns = 0; e.edit.screenLinesPending(); ++turns) {
                if (turns > 100000)
                    return "the screen lines never settle";
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
        }
        // A text of real size: every 61st position (rows and lines all).
        return differenceFromFreshLoad(e, fresh, longLines > 0 ? 61 : 1);
    }

    std::string lastStep;

private:
    FixedCellEdit e, fresh;
    Chooser rng;
    qsizetype longLines = 0;
    bool restyling = false;
    QString model;
    std::vector<QString> undoStack;

    static std::string printable(const QString &s)
    {
        QString out;
        for (QChar c : s)
            out += c == u'\r' ? QStringLiteral("\\r") : c == u'\n' ? QStringLiteral("\\n")
                 : c.isSurrogate() ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')) : QString(c);
        return '"' + out.toStdString() + '"';
    }
    QString piece()
    {
        static const char16_t *const pieces[] = {u"abc", u"あい", u"\r\n", u"\r", u"\n", u"\t", u"x ",
                                                 u"\xD83D\xDE00", u"\xD83D", u"\xDC95", u"\r\r", u"\n\n"};
        return QString::fromUtf16(pieces[rng() % std::size(pieces)]);
    }
    QString randomText(int most)
    {
        QString s;
        for (int n = int(rng() % quint32(most + 1)); n > 0; --n)
            s += piece();
        return s;
    }
    // About `units` units of text without a line break.
    QString longRun(qsizetype units)
    {
        QString s;
        while (s.size() < units) {
            const QString p = piece();
            if (!p.contains(u'\r') && !p.contains(u'\n'))
                s += p;
        }
        return s;
    }
    // Inside the longest line: a stretch of more than a real block's units
    // deleted (the block gives that memory back), or one inserted.
    void longStretch()
    {
        constexpr qsizetype block = 65536;
        qsizetype longest = 0;
        for (qsizetype i = 1; i < e.edit.logicalLineCount(); ++i)
            if (e.edit.logicalLineView(i).size() > e.edit.logicalLineView(longest).size())
                longest = i;
        const qsizetype start = e.edit.logicalLineStart(longest);
        const qsizetype length = e.edit.logicalLineView(longest).size();
        if (length > block + 2 && rng() % 3 != 0) {
            const qsizetype n = block + 1 + qsizetype(rng() % quint32(std::min<qsizetype>(length - block - 1, block)));
            const qsizetype at = start + qsizetype(rng() % quint32(length - n + 1));
            e.edit.select(at, at + n);
            // The ends as the control moved them (never inside a pair).
            const qsizetype s = e.edit.selStart(), len = e.edit.selLength();
            lastStep = "long stretch deleted at " + std::to_string(s) + "+" + std::to_string(len);
            modelReplace(s, s + len, QString());
            e.edit.setSelText(QString());
        } else {
            const qsizetype at = start + qsizetype(rng() % quint32(length + 1));
            e.edit.select(at, at);
            const QString text = longRun(block + qsizetype(rng() % quint32(block)));
            lastStep = "long stretch inserted at " + std::to_string(e.edit.selStart());
            modelReplace(e.edit.selStart(), e.edit.selStart(), text);
            e.edit.setSelText(text);
        }
    }
    // The break a typed or pasted one takes: the model's first, CR LF without one.
    QString documentBreak() const
    {
        for (qsizetype i = 0; i < model.size(); ++i) {
            if (model[i] == u'\n')
                return QStringLiteral("\n");
            if (model[i] == u'\r')
                return i + 1 < model.size() && model[i + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
        }
        return QStringLiteral("\r\n");
    }
    // Index in the plain string of a position.
    qsizetype indexOf(qsizetype p) const
    {
        qsizetype i = 0;
        for (qsizetype pos = 0; pos < p && i < model.size(); ++pos)
            i += (model[i] == u'\r' && i + 1 < model.size() && model[i + 1] == u'\n') ? 2 : 1;
        return i;
    }
    qsizetype randomPosition() { return qsizetype(rng() % quint32(e.edit.textLength() + 1)); }
    void randomSelection()
    {
        const qsizetype a = randomPosition();
        const qsizetype b = rng() % 3 == 0 ? a : std::min(e.edit.textLength(), a + qsizetype(rng() % 12));
        if (rng() % 2)
            e.edit.select(a, b);
        else
            e.edit.select(b, a);
    }
    // The plain string's change for replacing the selection; a unit is
    // recorded when anything is replaced or inserted.
    void modelReplace(qsizetype from, qsizetype to, const QString &text, bool newUnit = true)
    {
        if (from == to && text.isEmpty())
            return;
        if (newUnit) {
            undoStack.push_back(model);
            if (undoStack.size() > 100)
                undoStack.erase(undoStack.begin());
        }
        const qsizetype a = indexOf(from), b = indexOf(to);
        model.replace(a, b - a, text);
    }
    void replaceSelection()
    {
        randomSelection();
        const QString text = randomText(4);
        lastStep = "setSelText " + printable(text) + " over " + std::to_string(e.edit.selStart()) + "+"
                   + std::to_string(e.edit.selLength());
        modelReplace(e.edit.selStart(), e.edit.selStart() + e.edit.selLength(), text);
        e.edit.setSelText(text);
    }
    // A replace-all's kind of edit: a long selection with many pieces of it
    // replaced by one text (pieces anywhere, breaks and halves of pairs
    // included; the text between them stays).
    void replacePieces()
    {
        const qsizetype a = randomPosition();
        const qsizetype b = a + qsizetype(rng() % quint32(e.edit.textLength() - a + 1));
        if (rng() % 2)
            e.edit.select(a, b);
        else
            e.edit.select(b, a);
        // The ends as the control moved them (never inside a pair).
        const qsizetype s = e.edit.selStart(), len = e.edit.selLength();
        const qsizetype from = indexOf(s), to = indexOf(s + len);
        const QString old = model.mid(from, to - from);
        const QString replacement = randomText(1);
        ReplacedPieces pieces;
        pieces.newLength = replacement.size();
        QString text;
        qsizetype i = 0;
        for (int n = 1 + int(rng() % 8); n > 0; --n) {
            const qsizetype gapEnd = std::min(old.size(), i + qsizetype(rng() % 5));
            text += QStringView(old).mid(i, gapEnd - i);
            i = gapEnd;
            const qsizetype pieceEnd = std::min(old.size(), i + qsizetype(rng() % 3));
            pieces.newStarts.push_back(text.size());
            text += replacement;
            pieces.oldText += QStringView(old).mid(i, pieceEnd - i);
            pieces.oldEnds.push_back(pieces.oldText.size());
            i = pieceEnd;
        }
        text += QStringView(old).mid(i);
        lastStep = std::to_string(pieces.newStarts.size()) + " pieces replaced by " + printable(replacement)
                   + " in " + printable(old) + " at " + std::to_string(s) + "+" + std::to_string(len);
        modelReplace(s, s + len, text);
        e.edit.setSelText(text, std::move(pieces));
    }
    void typeRun()
    {
        randomSelection();
        lastStep = "typing at " + std::to_string(e.edit.selStart()) + "+" + std::to_string(e.edit.selLength());
        bool first = true;
        for (int n = 1 + int(rng() % 5); n > 0; --n) {
            const qsizetype s = e.edit.selStart(), len = e.edit.selLength();
            switch (rng() % 5) {
            case 0:
                modelReplace(s, s + len, documentBreak(), first);
                QTest::keyClick(&e.edit, Qt::Key_Return);
                break;
            case 1:
                QTest::keyClick(&e.edit, Qt::Key_Tab);
                modelReplace(s, s + len, QStringLiteral("\t"), first);
                break;
            default: {
                const QString c = rng() % 2 ? QStringLiteral("q") : QStringLiteral("あ");
                QKeyEvent press(QEvent::KeyPress, c == u"q" ? Qt::Key_Q : Qt::Key_unknown, Qt::NoModifier, c);
                QCoreApplication::sendEvent(&e.edit, &press);
                modelReplace(s, s + len, c, first);
                break;
            }
            }
            first = false;
        }
    }
    void deleteKey(Qt::Key key)
    {
        randomSelection();
        const qsizetype s = e.edit.selStart(), len = e.edit.selLength();
        lastStep = std::string(key == Qt::Key_Delete ? "Delete" : "Backspace") + " at " + std::to_string(s) + "+"
                   + std::to_string(len);
        if (len > 0) {
            modelReplace(s, s + len, QString());
        } else {
            // One character, a surrogate pair or one break.
            const qsizetype i = indexOf(s);
            if (key == Qt::Key_Backspace && i > 0) {
                const bool two = i >= 2 && ((model[i - 2] == u'\r' && model[i - 1] == u'\n')
                                            || (model[i - 2].isHighSurrogate() && model[i - 1].isLowSurrogate()));
                undoStack.push_back(model);
                model.remove(i - (two ? 2 : 1), two ? 2 : 1);
            } else if (key == Qt::Key_Delete && i < model.size()) {
                const bool two = i + 1 < model.size() && ((model[i] == u'\r' && model[i + 1] == u'\n')
                                                          || (model[i].isHighSurrogate() && model[i + 1].isLowSurrogate()));
                undoStack.push_back(model);
                model.remove(i, two ? 2 : 1);
            }
            if (undoStack.size() > 100)
                undoStack.erase(undoStack.begin());
        }
        QTest::keyClick(&e.edit, key);
    }
    void paste()
    {
        randomSelection();
        QString text = randomText(4);
        if (text.isEmpty())
            text = QStringLiteral("p");
        lastStep = "paste " + printable(text) + " over " + std::to_string(e.edit.selStart()) + "+"
                   + std::to_string(e.edit.selLength());
        setClipboardText(text);
        QString pasted = clipboardText();
        pasted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        pasted.replace(u'\r', u'\n');
        pasted.replace(QLatin1String("\n"), documentBreak());
        modelReplace(e.edit.selStart(), e.edit.selStart() + e.edit.selLength(), pasted);
        e.edit.paste();
    }
    void commitFromInputMethod()
    {
        randomSelection();
        QString text = randomText(2);
        if (text.isEmpty())
            text = QStringLiteral("漢字");
        lastStep = "input method commits " + printable(text) + " over " + std::to_string(e.edit.selStart()) + "+"
                   + std::to_string(e.edit.selLength());
        modelReplace(e.edit.selStart(), e.edit.selStart() + e.edit.selLength(), text);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(&e.edit, &commit);
    }
    void setLine()
    {
        const qsizetype i = qsizetype(rng() % quint32(e.edit.lines().count() + 2));
        const QString text = randomText(2);
        lastStep = "Lines().setLine(" + std::to_string(i) + ", " + printable(text) + ")";
        const qsizetype from = e.edit.lineIndex(i);
        if (from >= 0)
            modelReplace(from, from + e.edit.lineLength(i), text);
        e.edit.lines().setLine(i, text);
    }
    // A new wrap width, font or wrap for both controls; sometimes a turn of
    // the event loop, which wraps a slice of the edited one's lines.
    void restyle()
    {
        switch (rng() % 4) {
        case 0: {
            static const int widths[] = {3, 5, 8, 13, 21};
            const int columns = widths[rng() % std::size(widths)];
            lastStep = "wrap at " + std::to_string(columns) + " columns";
            for (FixedCellEdit *c : {&e, &fresh})
                c->wrapAt(columns);
            break;
        }
        case 1: {
            const int pixels = e.edit.font().pixelSize() == 16 ? 22 : 16;
            lastStep = "font of " + std::to_string(pixels) + " pixels";
            for (FixedCellEdit *c : {&e, &fresh}) {
                QFont f = c->edit.font();
                f.setPixelSize(pixels);
                c->edit.setFont(f);
            }
            break;
        }
        case 2:
            lastStep = e.edit.wordWrap() ? "wrap off" : "wrap on";
            for (FixedCellEdit *c : {&e, &fresh})
                c->edit.setWordWrap(!c->edit.wordWrap());
            break;
        default:
            lastStep = "a turn of the event loop";
            QCoreApplication::processEvents();
            break;
        }
    }
    void undo()
    {
        lastStep = "undo";
        if (!undoStack.empty()) {
            model = undoStack.back();
            undoStack.pop_back();
        }
        e.edit.undo();
    }
};
