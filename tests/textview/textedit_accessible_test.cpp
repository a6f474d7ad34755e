// The control as a screen reader sees it, through Qt's accessibility
// interfaces: reading by range and boundary, the caret and the selection,
// edits that take the typing path, and the events a reader hears.
#include "EditModel.h"
#include "FixedCellEdit.h"
#include "support/ScriptedMessageBox.h"
#include "textview/TextEdit.h"
#include "textview/TextEditAccessible.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// One event as a reader receives it.
struct Heard
{
    QAccessible::Event type = QAccessible::InvalidEvent;
    int position = -1;
    QString inserted, removed;
};

// Qt's update handler is a plain function pointer with no context argument, so what it hears has
// to go into a variable at namespace scope. The fixture empties it around each test, and the tests
// empty it again right before the action they watch, because setText and taking the focus may
// leave events of their own.
std::vector<Heard> heard;

// Copies what it needs out of the event at once, since the event belongs to whoever sends it and
// need not outlive this call. The type decides which subclass the static_cast may name, so a new
// case must pair the two correctly.
void hear(QAccessibleEvent *event)
{
    Heard h;
    h.type = event->type();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        h.position = e->changePosition();
        h.inserted = e->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        h.position = e->changePosition();
        h.removed = e->textRemoved();
        break;
    }
    case QAccessible::TextUpdated: {
        auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        h.position = e->changePosition();
        h.inserted = e->textInserted();
        h.removed = e->textRemoved();
        break;
    }
    case QAccessible::TextCaretMoved:
        h.position = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
        break;
    // Heard has no field for a second position, so the end of the selection travels as decimal
    // digits in `inserted`: a selection from 0 to 7 is stored as position 0 and inserted "7".
    case QAccessible::TextSelectionChanged: {
        auto *e = static_cast<QAccessibleTextSelectionEvent *>(event);
        h.position = e->selectionStart();
        h.inserted = QString::number(e->selectionEnd());
        break;
    }
    // Returns instead of breaking, so focus, name, state and other events are not recorded. That
    // is what lets a test take heard.back() as the last event about text, caret or selection.
    default:
        return;
    }
    heard.push_back(h);
}

// Qt's accessibility switched on as a screen reader switches it on, with the
// events caught here instead of sent to a bus.
void setReaderListening(bool on)
{
    // Uses the platform's own accessibility object, which only Qt's private headers reach. The
    // switch belongs to the whole process, so every test that turns it on has to turn it off
    // again.
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(on);
}

// Each test gets a fresh control together with the interfaces a reader would ask for. The tests
// act on one side, the control or the interface, and check the other side or the recorded events.
struct Reader : ::testing::Test
{
    FixedCellEdit w{0, 200};
    QWidget window;
    // A reference into w, so w has to be declared above it: members are initialized in the order
    // of their declaration.
    TextEdit &edit = w.edit;
    QAccessibleInterface *iface = nullptr;
    QAccessibleTextInterface *text = nullptr;
    QAccessibleEditableTextInterface *editable = nullptr;

    void SetUp() override
    {
        // Must come before queryAccessibleInterface below, which can only build the interface from
        // the factories known at the moment of the query.
        installTextEditAccessibility();
        QAccessible::installUpdateHandler(hear);
        setReaderListening(true);
        // Emptied before the control is shown and focused, so `heard` may already hold something
        // when a test body starts.
        heard.clear();
        edit.setRect(3, 0, 400, 200);
        edit.show();
        edit.setFocus();
        iface = QAccessible::queryAccessibleInterface(&edit);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use the three
        // pointers without checking them again.
        ASSERT_NE(iface, nullptr);
        text = iface->textInterface();
        editable = iface->editableTextInterface();
        ASSERT_NE(text, nullptr);
        ASSERT_NE(editable, nullptr);
    }
    void TearDown() override
    {
        // Switched off before the fixture's members are destroyed, which happens after TearDown,
        // so taking the control down is not reported. A null handler gives delivery back to the
        // platform.
        setReaderListening(false);
        QAccessible::installUpdateHandler(nullptr);
        heard.clear();
    }
    // Keeps only changes of the text, in the order heard, so a test can count edits without
    // depending on how many caret or selection events lie between them. It returns a copy, so each
    // call shows `heard` as it is then.
    std::vector<Heard> textEvents() const
    {
        std::vector<Heard> out;
        for (const Heard &h : heard)
            if (h.type == QAccessible::TextInserted || h.type == QAccessible::TextRemoved
                || h.type == QAccessible::TextUpdated)
                out.push_back(h);
        return out;
    }
};

TEST_F(Reader, readsTheDocumentWithEachBreakOneCharacter)
{
    edit.setText(QStringLiteral("一行目\r\n二行目 word\nthird\rend"));
    edit.activateWindow();
    // The focused state checked below needs an active window: a widget that has taken the focus
    // inside an inactive window does not yet have the keyboard.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    const QAccessible::State s = iface->state();
    EXPECT_TRUE(s.editable);
    EXPECT_TRUE(s.multiLine);
    EXPECT_TRUE(s.focusable);
    EXPECT_TRUE(s.focused);
    EXPECT_FALSE(s.readOnly);
    // Three kinds of break, CR LF, LF and CR, count one position each: 3 + 1 + 8 + 1 + 5 + 1 + 3 =
    // 22.
    EXPECT_EQ(text->characterCount(), edit.textLength());
    // An end of -1 means the end of the text. The first break sits at offset 3 after three
    // characters, so the second line starts at 4, as the two reads below expect.
    EXPECT_EQ(text->text(0, -1), QStringLiteral("一行目\n二行目 word\nthird\nend"));
    EXPECT_EQ(text->text(3, 4), QStringLiteral("\n"));
    EXPECT_EQ(text->text(4, 7), QStringLiteral("二行目"));
    edit.setReadOnly(true);
    EXPECT_FALSE(iface->state().editable);
    EXPECT_TRUE(iface->state().readOnly);
}

// The window title serves as the name only while no accessible name is set; once one is set, it
// wins.
TEST_F(Reader, nameIsTheDocumentsAsTheWindowGivesIt)
{
    edit.setWindowTitle(QStringLiteral("memo.txt - ひそりエディタ"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("memo.txt - ひそりエディタ"));
    edit.setAccessibleName(QStringLiteral("memo.txt"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("memo.txt"));
}

TEST_F(Reader, aControlShowingOneLineIsASingleLineEntry)
{
    // The height of the rectangle decides the state: room for exactly one line makes a single-line
    // entry, and resetRect brings the multi-line state back. The same interface object answers
    // differently each time, so the state is worked out when asked.
    edit.setRect(3, 0, 400, edit.lineHeight());
    EXPECT_FALSE(iface->state().multiLine);
    edit.resetRect();
    EXPECT_TRUE(iface->state().multiLine);
}

// Runs one table of offsets through the three query functions. The text takes 31 positions: "one
// two" with its break is 0 to 7, the long line starts at 8 and its break is at 26, and "last" is
// 27 to 30.
TEST_F(Reader, textAtBeforeAndAfterAnOffset)
{
    // Wrapped at 10 cells: the second logical line takes two screen lines.
    edit.setWordWrap(true);
    w.wrapAt(10);
    edit.setText(QStringLiteral("one two\r\nabcdefghijklmno pq\r\nlast"));
    ASSERT_EQ(edit.lines().count(), 4) << "the wrap the cases below need";
    const qsizetype second = 8; // "abcdefghijklmno pq"
    // Taken from the control, not written as a number, so the cases depend only on the line being
    // split in two and not on the exact column. If ten letters fit, the value is 18 and `rest`
    // below is "klmno pq\n".
    const qsizetype wrapAt = edit.lineIndex(2);
    struct Case
    {
        const char *what;
        QAccessible::TextBoundaryType type;
        int side; // -1 before, 0 at, 1 after
        qsizetype offset;
        QString text;
        qsizetype start, end;
    };
    // The second screen line carries the newline because the logical line ends there. The first
    // one stops at a soft wrap, which is no character, so its expected text has no newline.
    const QString rest = QStringLiteral("abcdefghijklmno pq\n").mid(wrapAt - second);
    // Ranges are half open. A run of blanks between words is a unit of its own, so the one before
    // offset 4 is the blank at 3. An offset of -1 means the end of the text, and a unit that does
    // not exist gives an empty string with -1 for both ends.
    const Case cases[] = {
        {"a character", QAccessible::CharBoundary, 0, 1, QStringLiteral("n"), 1, 2},
        {"the break as a character", QAccessible::CharBoundary, 0, 7, QStringLiteral("\n"), 7, 8},
        {"the character before", QAccessible::CharBoundary, -1, 1, QStringLiteral("o"), 0, 1},
        {"the character after", QAccessible::CharBoundary, 1, 1, QStringLiteral("e"), 2, 3},
        {"a word", QAccessible::WordBoundary, 0, 5, QStringLiteral("two"), 4, 7},
        {"the word before", QAccessible::WordBoundary, -1, 4, QStringLiteral(" "), 3, 4},
        {"a logical line", QAccessible::ParagraphBoundary, 0, second + 12,
         QStringLiteral("abcdefghijklmno pq\n"), second, second + 19},
        {"the logical line before", QAccessible::ParagraphBoundary, -1, second + 12, QStringLiteral("one two\n"), 0, 8},
        {"the logical line after", QAccessible::ParagraphBoundary, 1, second, QStringLiteral("last"), second + 19,
         second + 23},
        {"a screen line", QAccessible::LineBoundary, 0, second + 1, QStringLiteral("abcdefghijklmno pq").left(wrapAt - second),
         second, wrapAt},
        {"the screen line after", QAccessible::LineBoundary, 1, second, rest, wrapAt, second + 19},
        {"the screen line before the wrapped rest", QAccessible::LineBoundary, -1, wrapAt,
         QStringLiteral("abcdefghijklmno pq").left(wrapAt - second), second, wrapAt},
        {"no line before the first", QAccessible::LineBoundary, -1, 2, QString(), -1, -1},
        {"the last line at the end", QAccessible::LineBoundary, 0, -1, QStringLiteral("last"), second + 19, second + 23},
    };
    for (const Case &c : cases) {
        // Neither 0 nor -1, since both are valid answers: a query that forgot to write its results
        // would otherwise pass some of the cases unnoticed.
        int start = -7, end = -7;
        QString got;
        if (c.side < 0)
            got = text->textBeforeOffset(int(c.offset), c.type, &start, &end);
        else if (c.side > 0)
            got = text->textAfterOffset(int(c.offset), c.type, &start, &end);
        else
            got = text->textAtOffset(int(c.offset), c.type, &start, &end);
        EXPECT_EQ(got, c.text) << c.what;
        EXPECT_EQ(start, c.start) << c.what;
        EXPECT_EQ(end, c.end) << c.what;
    }
}

TEST_F(Reader, aCharacterOutsideTheBasicPlaneIsOneCharacterOfTwoUnits)
{
    edit.setText(QStringLiteral("a\U0001F600b"));
    int start = 0, end = 0;
    // Offsets count UTF-16 units, so the character takes 1 and 2 and the b is at 3. A query at its
    // first half must return both halves, never a lone surrogate.
    EXPECT_EQ(text->textAtOffset(1, QAccessible::CharBoundary, &start, &end), QStringLiteral("\U0001F600"));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
}

TEST_F(Reader, caretAndSelectionFollowTheControlBothWays)
{
    edit.setText(QStringLiteral("hello world"));
    // The first argument is the anchor and the second the caret, so the caret is at 5 while the
    // selection runs from 2 to 5.
    edit.select(2, 5);
    EXPECT_EQ(text->cursorPosition(), 5);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = 0, end = 0;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);

    // Placing the caret through the interface drops the selection, and the count goes to 0 instead
    // of reporting an empty selection.
    text->setCursorPosition(7);
    EXPECT_EQ(edit.caretPosition(), 7);
    EXPECT_EQ(edit.selLength(), 0);
    EXPECT_EQ(text->selectionCount(), 0);

    text->setSelection(0, 6, 11);
    EXPECT_EQ(edit.selText(), QStringLiteral("world"));
    EXPECT_EQ(edit.caretPosition(), 11) << "the end given last is the caret";
    // Only the selection goes; the caret stays at 11 and does not jump to the selection's start at
    // 6.
    text->removeSelection(0);
    EXPECT_EQ(edit.selLength(), 0);
    EXPECT_EQ(edit.caretPosition(), 11);
}

TEST_F(Reader, characterRectanglesAndTheOffsetAtAPointAgree)
{
    edit.setText(QStringLiteral("abc\r\ndef"));
    // First and last characters of both lines: a, c, d and f. Offset 3 is the break and is left
    // out. The point tested lies one pixel inside the left edge, so it belongs to the leading half
    // of the character and must give the same offset back.
    for (int offset : {0, 2, 4, 6}) {
        const QRect r = text->characterRect(offset);
        EXPECT_GT(r.width(), 0) << offset;
        EXPECT_EQ(r.height(), edit.lineHeight()) << offset;
        EXPECT_EQ(text->offsetAtPoint(r.topLeft() + QPoint(1, r.height() / 2)), offset) << offset;
    }
    EXPECT_GT(text->characterRect(4).top(), text->characterRect(0).top()) << "the second line lies lower";
    // The interface works in screen coordinates, hence mapToGlobal; a point outside gives -1 and
    // not the nearest character.
    EXPECT_EQ(text->offsetAtPoint(edit.viewport()->mapToGlobal(QPoint(-50, -50))), -1) << "outside the control";
}

TEST_F(Reader, scrollingToAPieceShowsItsLineAndLeavesTheCaret)
{
    QString many;
    for (int i = 0; i < 200; ++i)
        many += QStringLiteral("line %1\r\n").arg(i);
    edit.setText(many);
    const qsizetype line150 = edit.lineIndex(150);
    text->scrollToSubstring(int(line150), int(line150 + 4));
    QCoreApplication::processEvents();
    EXPECT_LE(edit.firstVisibleLine(), 150);
    EXPECT_GT(edit.firstVisibleLine() + edit.clientHeight() / edit.lineHeight(), 150);
    EXPECT_EQ(edit.caretPosition(), 0);
    const qsizetype shown = edit.firstVisibleLine();
    // The line after the first visible one is already on screen, so asking for it must not move
    // the view to put it at the top.
    text->scrollToSubstring(int(edit.lineIndex(shown + 1)), int(edit.lineIndex(shown + 1) + 1));
    EXPECT_EQ(edit.firstVisibleLine(), shown) << "a line in view scrolls nothing";
}

TEST_F(Reader, aTypedKeyArrivesAsAnInsertionAndTheCaretMoves)
{
    edit.setText(QStringLiteral("ab"));
    edit.setSelStart(1);
    heard.clear();
    QTest::keyClick(&edit, 'x');
    // One key makes exactly one change of the text. The x goes in between a and b at position 1,
    // and the caret event comes last with 2, so a reader already has the new text when it looks up
    // the caret.
    ASSERT_EQ(textEvents().size(), 1u);
    EXPECT_EQ(textEvents()[0].type, QAccessible::TextInserted);
    EXPECT_EQ(textEvents()[0].position, 1);
    EXPECT_EQ(textEvents()[0].inserted, QStringLiteral("x"));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().type, QAccessible::TextCaretMoved);
    EXPECT_EQ(heard.back().position, 2);

    heard.clear();
    QTest::keyClick(&edit, Qt::Key_Return);
    ASSERT_EQ(textEvents().size(), 1u);
    EXPECT_EQ(textEvents()[0].inserted, QStringLiteral("\n")) << "a break is one character";

    heard.clear();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    // Each Backspace is reported by itself, in order: first the break, as one character, then the
    // x at position 1.
    ASSERT_EQ(textEvents().size(), 2u);
    EXPECT_EQ(textEvents()[0].type, QAccessible::TextRemoved);
    EXPECT_EQ(textEvents()[0].removed, QStringLiteral("\n"));
    EXPECT_EQ(textEvents()[1].removed, QStringLiteral("x"));
    EXPECT_EQ(textEvents()[1].position, 1);
}

TEST_F(Reader, selectingIsHeardAndAReplacementCarriesBothTexts)
{
    edit.setText(QStringLiteral("one two"));
    heard.clear();
    QTest::keyClick(&edit, Qt::Key_End, Qt::ShiftModifier);
    // Any matching event will do, so the test does not fix how many selection events come or in
    // what order, only that one of them carried the range 0 to 7.
    bool selection = false;
    for (const Heard &h : heard)
        if (h.type == QAccessible::TextSelectionChanged && h.position == 0 && h.inserted == QStringLiteral("7"))
            selection = true;
    EXPECT_TRUE(selection);
    heard.clear();
    QTest::keyClick(&edit, 'z');
    ASSERT_EQ(textEvents().size(), 1u);
    // Typing over a selection is one update with both texts, not a removal followed by an
    // insertion that would let a reader see an empty document in between.
    EXPECT_EQ(textEvents()[0].type, QAccessible::TextUpdated);
    EXPECT_EQ(textEvents()[0].removed, QStringLiteral("one two"));
    EXPECT_EQ(textEvents()[0].inserted, QStringLiteral("z"));
}

TEST_F(Reader, nothingIsSentWhileNoReaderListens)
{
    edit.setText(QStringLiteral("ab"));
    // The handler stays installed, so an empty list means that nothing was sent. Typing, selecting
    // and setting the text are tried because each could report by a way of its own.
    setReaderListening(false);
    heard.clear();
    QTest::keyClick(&edit, 'x');
    edit.select(0, 2);
    edit.setText(QStringLiteral("new"));
    EXPECT_TRUE(heard.empty());
}

TEST_F(Reader, aReplacementThroughTheInterfaceIsOneUndoStepOfTheTypingPath)
{
    edit.setText(QStringLiteral("abc def\r\nghi"));
    int changes = 0;
    QObject::connect(&edit, &TextEdit::changed, &edit, [&] { ++changes; });
    editable->replaceText(4, 7, QStringLiteral("xyz\nw"));
    // The interface hands over "\n", but the document's break is CR LF and the inserted one
    // becomes that too. The new text counts five positions, so the caret goes from 4 to 9.
    EXPECT_EQ(edit.text(), QStringLiteral("abc xyz\r\nw\r\nghi")) << "an inserted break takes the document's kind";
    EXPECT_EQ(text->text(0, -1), QStringLiteral("abc xyz\nw\nghi"));
    EXPECT_TRUE(edit.modified());
    EXPECT_EQ(changes, 1) << "the windows hear of it as of every change";
    EXPECT_EQ(edit.caretPosition(), 9) << "the caret after the new text";
    ASSERT_TRUE(edit.canUndo());
    edit.undo();
    EXPECT_EQ(edit.text(), QStringLiteral("abc def\r\nghi"));
    // setText leaves nothing to undo, so an empty history after a single undo shows that the
    // removal and the insertion were recorded together.
    EXPECT_FALSE(edit.canUndo()) << "one step";

    // Two separate calls are two undo steps: "abc! def" after the first and "bc! def" after the
    // second, hence the two undos below.
    editable->insertText(3, QStringLiteral("!"));
    editable->deleteText(0, 1);
    EXPECT_EQ(edit.text(), QStringLiteral("bc! def\r\nghi"));
    edit.undo();
    edit.undo();
    EXPECT_EQ(edit.text(), QStringLiteral("abc def\r\nghi"));

    edit.setReadOnly(true);
    editable->insertText(0, QStringLiteral("no"));
    EXPECT_EQ(edit.text(), QStringLiteral("abc def\r\nghi"));
}

TEST_F(Reader, anInsertionThatDoesNotFitTheLimitIsRefusedWholeWithThePastesMessage)
{
    edit.setText(QStringLiteral("12345678"));
    edit.setMaxLength(10);
    // Anchor 3 and caret 1: a selection made backwards, so a refusal that rebuilt it in ascending
    // order would show up in the checks below.
    edit.select(3, 1);
    const QString tooLong = QStringLiteral("貼り付ける文字列が長すぎるため、貼り付けを中断しました。\r\n（あと 2 文字まで入力できます）");
    {
        ScriptedMessageBox boxes;
        boxes.expect(tooLong);
        editable->insertText(8, QStringLiteral("abc"));
        // The message is put off until the event loop turns, because a modal box inside the call
        // would keep the reader waiting. Eight of ten positions are taken, so the box must name 2
        // as the room left.
        EXPECT_TRUE(boxes.asked().isEmpty()) << "not before the reader has its answer";
        EXPECT_EQ(edit.text(), QStringLiteral("12345678")) << "nothing of a text that does not fit";
        EXPECT_EQ(edit.anchorPosition(), 3) << "the selection stays";
        EXPECT_EQ(edit.caretPosition(), 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.asked().isEmpty(); }));
        EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("貼り付け中断"));
    }
    EXPECT_FALSE(edit.canUndo());
    {
        ScriptedMessageBox boxes;
        editable->insertText(8, QStringLiteral("ab"));
        // The text is at its limit of ten by now; replacing three characters with three needs no
        // extra room and has to pass.
        editable->replaceText(0, 3, QStringLiteral("xyz"));
        // Gives a message that was put off the chance to appear; without this turn the check below
        // would prove nothing.
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes.asked().isEmpty()) << "what fits exactly, and a replacement that makes its room";
    }
    EXPECT_EQ(edit.text(), QStringLiteral("xyz45678ab"));
}

TEST_F(Reader, aHugeDocumentIsAnsweredInPieces)
{
    const qsizetype big = TextEditAccessible::MaxReaderText + 100;
    edit.setText(QString(big, u'a') + QStringLiteral("\r\nend"));
    // The break counts one and "end" three, so the total is big + 4 and the last line starts at
    // big + 1.
    EXPECT_EQ(text->characterCount(), big + 4);
    EXPECT_EQ(text->text(0, -1).size(), TextEditAccessible::MaxReaderText) << "one answer is cut";
    // The cut limits the length of one answer, not the place it is read from, so a reader can
    // fetch the tail by asking from a later offset.
    EXPECT_EQ(text->text(big - 2, -1), QStringLiteral("aa\nend"));
    int start = 0, end = 0;
    EXPECT_EQ(text->textAtOffset(int(big + 2), QAccessible::LineBoundary, &start, &end), QStringLiteral("end"));
    EXPECT_EQ(start, big + 1);
    // The middle of one unbroken run of the letter a, where looking for the real ends of the word
    // would mean walking through the whole line.
    EXPECT_FALSE(text->textAtOffset(int(big / 2), QAccessible::WordBoundary, &start, &end).isEmpty());
    EXPECT_LE(end - start, 4096) << "a word query reads a window, not the line";
}

// A reader that keeps its own copy of the text from the events alone, as an
// assistive technology could: after every edit of every kind the copy is
// the text and the caret it heard of is the caret.
struct Mirror
{
    QObject *control = nullptr;
    QString text;
    qsizetype caret = 0;
    // The first mismatch found. An ASSERT inside the handler would only leave the handler, so the
    // fault is written down here and the test checks it after each step.
    std::string fault;
};
// Null while no run is being followed, so events sent while a control is being built or taken down
// after a passed run are ignored.
Mirror *mirror = nullptr;

void follow(QAccessibleEvent *event)
{
    // Stops at the first fault: once the copy has gone wrong, later events would only add
    // misleading ones.
    if (!mirror || event->object() != mirror->control || !mirror->fault.empty())
        return;
    Mirror &m = *mirror;
    // Compares before removing, so an event that names the wrong text or place is caught at once.
    // A position past the end of the copy yields a shorter piece and is therefore a fault as well.
    auto take = [&m](int position, const QString &removed) {
        if (m.text.mid(position, removed.size()) != removed) {
            m.fault = "removed " + removed.toStdString() + " at " + std::to_string(position) + " is not the copy's "
                      + m.text.mid(position, removed.size()).toStdString();
            return;
        }
        m.text.remove(position, removed.size());
    };
    switch (event->type()) {
    case QAccessible::TextInserted: {
        auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        m.text.insert(e->changePosition(), e->textInserted());
        break;
    }
    case QAccessible::TextRemoved: {
        auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        take(e->changePosition(), e->textRemoved());
        break;
    }
    case QAccessible::TextUpdated: {
        auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        // The removal comes first, as both texts refer to the same position.
        take(e->changePosition(), e->textRemoved());
        m.text.insert(e->changePosition(), e->textInserted());
        break;
    }
    case QAccessible::TextCaretMoved:
        m.caret = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
        break;
    default:
        break;
    }
}

TEST(ReaderMirror, everyEditOfEveryKindReachesAReaderAsTheTextItChanged)
{
    installTextEditAccessibility();
    // Switched off again however the test ends.
    struct Listening
    {
        Listening()
        {
            QAccessible::installUpdateHandler(follow);
            setReaderListening(true);
        }
        // A failed ASSERT leaves the test without reaching the reset at the end of the loop, so
        // the pointer to the local mirror is cleared here too.
        ~Listening()
        {
            mirror = nullptr;
            setReaderListening(false);
            QAccessible::installUpdateHandler(nullptr);
        }
    } listening;
    for (quint32 seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // A failure can be replayed from its seed, since the standard fixes the sequence this
        // generator gives.
        std::mt19937 rng(seed);
        EditModelRun run([&rng] { return quint32(rng()); }, seed % 2 ? 0 : 7, 7);
        TextEdit &edit = run.control();
        QAccessibleTextInterface *reader = QAccessible::queryAccessibleInterface(&edit)->textInterface();
        // Starts from what the reader could read at this moment; from here on the copy changes
        // only through events.
        Mirror m{&edit, reader->text(0, -1), edit.caretPosition(), {}};
        mirror = &m;
        for (int i = 0; i < 150; ++i) {
            run.step();
            // The fault is checked before the texts, as it names the event that was wrong, while a
            // difference between the texts only shows that something was.
            ASSERT_EQ(m.fault, "") << "step " << i << ": " << run.lastStep;
            ASSERT_EQ(m.text, reader->text(0, -1)) << "step " << i << ": " << run.lastStep;
            ASSERT_EQ(m.caret, edit.caretPosition()) << "step " << i << ": " << run.lastStep;
        }
        mirror = nullptr;
    }
}

} // namespace
