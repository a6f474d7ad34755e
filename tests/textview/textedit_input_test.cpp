// The control driven as a user drives it: keys with their virtual-key codes,
// the mouse, the wheel, the popup menu, the input method and the clipboard.
#include "FixedCellEdit.h"
#include "support/ScriptedMessageBox.h"
#include "platform/Clipboard.h"
#include "textview/TextEdit.h"

#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTextCharFormat>
#include <gtest/gtest.h>

#include <vector>

namespace {

// With a positive column count the rectangle made by the base class stays, so the text wraps at
// that many cells. Without one, a rectangle wide enough for the short texts of these tests is set.
struct Widget : FixedCellEdit
{
    explicit Widget(int columns = 0)
        : FixedCellEdit(columns, 200)
    {
        if (columns <= 0)
            edit.setRect(3, 0, 400, 200);
        edit.show();
        edit.setFocus();
    }
    // Viewport point in the middle of character `col` of screen line `row`
    // (half-width characters).
    QPoint at(int col, int row) const
    {
        // The 3 is the left edge given to setRect. The point lies a pixel left of the cell's
        // centre, so rounding does not carry it into the half that belongs to the next character.
        // Rows count from the top of the view, so the result fits screen lines only while nothing
        // is scrolled.
        return QPoint(3 + int(col * cell + cell / 2) - 1, row * edit.lineHeight() + edit.lineHeight() / 2);
    }
    // A point one pixel into character `col`, where a click puts the caret in front of that
    // character.
    QPoint before(int col, int row) const
    {
        return QPoint(3 + int(col * cell + 1), row * edit.lineHeight() + edit.lineHeight() / 2);
    }
};

// Writes down the key signals in the order they are raised. The handlers hold `this`, so a log
// must stay where it was built and not be copied or moved.
struct KeyLog
{
    std::vector<std::pair<quint16, Qt::KeyboardModifiers>> down, up;
    std::vector<QChar> press;
    explicit KeyLog(TextEdit &e)
    {
        // The key arrives by reference because a handler may change it. This one only copies the
        // value, so logging does not alter what the control does next.
        QObject::connect(&e, &TextEdit::keyDown, &e, [this](quint16 &k, Qt::KeyboardModifiers s) { down.emplace_back(k, s); });
        QObject::connect(&e, &TextEdit::keyUp, &e, [this](quint16 &k, Qt::KeyboardModifiers s) { up.emplace_back(k, s); });
        QObject::connect(&e, &TextEdit::keyPress, &e, [this](QChar &c) { press.push_back(c); });
    }
};

TEST(TextEditKeys, eventsCarryVirtualKeyCodesBeforeTheControlActs)
{
    Widget w;
    KeyLog log(w.edit);
    // Overwritten at each key-down, so at the end it holds the length seen by the last one, that
    // of Enter.
    qsizetype lengthAtKeyDown = -1;
    QObject::connect(&w.edit, &TextEdit::keyDown, &w.edit,
                     [&](quint16 &, Qt::KeyboardModifiers) { lengthAtKeyDown = w.edit.textLength(); });
    // QTest presses the modifier as a key of its own, so this click gives two key-downs, Shift and
    // then A, and with Enter there are three. Shift produces no character, which leaves two
    // presses.
    QTest::keyClick(&w.edit, 'A', Qt::ShiftModifier);
    QTest::keyClick(&w.edit, Qt::Key_Return);
    ASSERT_EQ(log.down.size(), 3u);
    EXPECT_EQ(log.down[0].first, vk::Shift);
    EXPECT_EQ(log.down[1].first, 'A');
    EXPECT_EQ(log.down[1].second, Qt::KeyboardModifiers(Qt::ShiftModifier));
    EXPECT_EQ(log.down[2].first, vk::Return);
    EXPECT_EQ(lengthAtKeyDown, 1) << "the key-down of Enter fires before the break is inserted";
    ASSERT_EQ(log.press.size(), 2u);
    // The key press of Enter carries a lone CR; the break that goes into the text is chosen
    // separately.
    EXPECT_EQ(log.press[1], QChar(u'\r'));
    ASSERT_EQ(log.up.size(), 3u);
    EXPECT_EQ(log.up.back().first, vk::Return);
    EXPECT_EQ(w.edit.text(), QStringLiteral("A\r\n")) << "a typed break is CR LF";
}

TEST(TextEditKeys, handlersDiscardKeysAndCharacters)
{
    Widget w;
    // Writing 0 to the key stops it before any character is made. Key codes name the key, so the
    // typed lower-case x is compared as 'X', while keyPress gets the character itself and compares
    // a lower-case y.
    QObject::connect(&w.edit, &TextEdit::keyDown, &w.edit, [](quint16 &k, Qt::KeyboardModifiers) {
        if (k == 'X' || k == vk::Back)
            k = 0;
    });
    QObject::connect(&w.edit, &TextEdit::keyPress, &w.edit, [](QChar &c) {
        if (c == u'y')
            c = QChar();
    });
    // The x is stopped at key-down, the y at key press and the Backspace at key-down, so each of
    // the two ways of discarding is shown to work alone.
    QTest::keyClicks(&w.edit, QStringLiteral("axyb"));
    QTest::keyClick(&w.edit, Qt::Key_Backspace);
    EXPECT_EQ(w.edit.text(), QStringLiteral("ab"));
}

TEST(TextEditKeys, syntheticDeleteGoesThroughTheKeyDownPath)
{
    Widget w;
    KeyLog log(w.edit);
    w.edit.setText(QStringLiteral("abcdef"));
    w.edit.select(1, 3);
    // With a selection, Delete removes just that, here "bc", and leaves the caret at 1. The second
    // call has no selection and takes the d that follows the caret.
    w.edit.sendKeyDown(vk::Delete);
    EXPECT_EQ(w.edit.text(), QStringLiteral("adef"));
    w.edit.sendKeyDown(vk::Delete);
    EXPECT_EQ(w.edit.text(), QStringLiteral("aef"));
    ASSERT_EQ(log.down.size(), 2u);
    EXPECT_EQ(log.down[0].first, vk::Delete);
    EXPECT_TRUE(log.press.empty()) << "no character follows a synthetic key-down";
}

TEST(TextEditKeys, editingKeys)
{
    Widget w;
    w.edit.setText(QStringLiteral("ab\r\ncd"));
    // The break counts one position: a is 0, b is 1, the break 2 and c 3.
    w.edit.setSelStart(3); // after the break, before c
    QTest::keyClick(&w.edit, Qt::Key_Backspace);
    EXPECT_EQ(w.edit.text(), QStringLiteral("abcd")) << "Backspace joins the lines";
    // The caret is at 2 after the join, so Delete takes the c, and the Tab below goes in between b
    // and d.
    QTest::keyClick(&w.edit, Qt::Key_Delete);
    EXPECT_EQ(w.edit.text(), QStringLiteral("abd"));
    QTest::keyClick(&w.edit, Qt::Key_Tab);
    EXPECT_EQ(w.edit.text(), QStringLiteral("ab\td"));
    QTest::keyClick(&w.edit, Qt::Key_Home);
    QTest::keyClick(&w.edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&w.edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.edit.selText(), QStringLiteral("ab"));
    // Without Shift the key gives a lower-case x, which takes the place of the selected "ab".
    QTest::keyClick(&w.edit, Qt::Key_X);
    EXPECT_EQ(w.edit.text(), QStringLiteral("x\td")) << "typing replaces the selection";
}

TEST(TextEditKeys, tabTypesATabInsteadOfMovingTheFocus)
{
    QWidget window;
    auto *edit = new TextEdit(&window);
    // A second control that could take the focus; without it Tab would have nowhere to go and the
    // test would pass whatever the key did.
    auto *other = new TextEdit(&window);
    other->move(0, 100);
    window.show();
    edit->setFocus();
    // focusWidget names the child that holds the focus inside this window, even if the window
    // itself is not active.
    ASSERT_EQ(window.focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), QStringLiteral("\t"));
    EXPECT_EQ(window.focusWidget(), edit);
}

TEST(TextEditKeys, overwriteModeReplacesCharactersButNeverABreak)
{
    Widget w;
    w.edit.setText(QStringLiteral("ab\r\ncd"));
    QTest::keyClick(&w.edit, Qt::Key_Insert);
    EXPECT_TRUE(w.edit.overwriteMode());
    // X and Y replace a and b. Z then meets the break and is inserted in front of it, so the two
    // lines stay apart.
    QTest::keyClicks(&w.edit, QStringLiteral("XYZ"));
    EXPECT_EQ(w.edit.text(), QStringLiteral("XYZ\r\ncd"));
    QTest::keyClick(&w.edit, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_TRUE(w.edit.overwriteMode()) << "Ctrl+Insert copies, it does not toggle";
    QTest::keyClick(&w.edit, Qt::Key_Insert);
    EXPECT_FALSE(w.edit.overwriteMode());
}

// One key pressed from a caret without selection, and the caret and selection length expected
// after it. In the text used, "alpha " is 0 to 5, "beta" 6 to 9, the break 10 and "gamma" 11 to
// 15, with the end at 16.
struct MoveCase
{
    const char *name;
    qsizetype start;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    qsizetype caret;
    qsizetype selLength;
};

class MoveTable : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveTable, movesTheCaret)
{
    // Screen lines at 6 columns: "alpha " "beta" | "gamma"
    const MoveCase &c = GetParam();
    // Six columns hold "alpha " exactly, so the wrap falls at position 6 and the first logical
    // line gives two screen lines.
    Widget w(6);
    w.edit.setText(QStringLiteral("alpha beta\r\ngamma"));
    w.edit.setSelStart(c.start);
    QTest::keyClick(&w.edit, c.key, c.mods);
    EXPECT_EQ(w.edit.caretPosition(), c.caret);
    EXPECT_EQ(w.edit.selLength(), c.selLength);
}

// Column and position differ here: Down from 1 goes to column 1 of "beta", which is 7, and Down
// from 7 to column 1 of "gamma", which is 12. End on the wrapped line gives 6, the same position
// as the start of the next screen line. Page Down keeps column 0, so it stops at 11 and not at 16.
INSTANTIATE_TEST_SUITE_P(Keys, MoveTable, ::testing::Values(
    MoveCase{"HomeOfScreenLine", 8, Qt::Key_Home, Qt::NoModifier, 6, 0},
    MoveCase{"EndOfWrappedScreenLine", 1, Qt::Key_End, Qt::NoModifier, 6, 0},
    MoveCase{"EndOfLastScreenLine", 7, Qt::Key_End, Qt::NoModifier, 10, 0},
    MoveCase{"CtrlHome", 13, Qt::Key_Home, Qt::ControlModifier, 0, 0},
    MoveCase{"CtrlEnd", 2, Qt::Key_End, Qt::ControlModifier, 16, 0},
    MoveCase{"DownKeepsTheColumn", 1, Qt::Key_Down, Qt::NoModifier, 7, 0},
    MoveCase{"DownToTheNextLine", 7, Qt::Key_Down, Qt::NoModifier, 12, 0},
    MoveCase{"UpOnTheFirstLineStays", 2, Qt::Key_Up, Qt::NoModifier, 2, 0},
    MoveCase{"CtrlRightByWord", 0, Qt::Key_Right, Qt::ControlModifier, 6, 0},
    MoveCase{"CtrlLeftByWord", 9, Qt::Key_Left, Qt::ControlModifier, 6, 0},
    MoveCase{"RightOverTheBreak", 10, Qt::Key_Right, Qt::NoModifier, 11, 0},
    MoveCase{"ShiftEndExtends", 6, Qt::Key_End, Qt::ShiftModifier, 10, 4},
    MoveCase{"ShiftCtrlHomeExtends", 8, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier, 0, 8},
    MoveCase{"PageDownGoesToTheEnd", 0, Qt::Key_PageDown, Qt::NoModifier, 11, 0}),
    [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST(TextEditKeys, typedTextIsOneUndoUnitAndLimitedByMaxLength)
{
    Widget w;
    w.edit.setText(QStringLiteral("abc"));
    // A position of -1 stands for the end of the text.
    w.edit.setSelStart(-1);
    w.edit.setMaxLength(6);
    // Three of the six positions are free, so d, e and f go in while g and h are dropped. Undo
    // then takes all three accepted letters back at once.
    QTest::keyClicks(&w.edit, QStringLiteral("defgh"));
    EXPECT_EQ(w.edit.text(), QStringLiteral("abcdef"));
    EXPECT_TRUE(w.edit.modified());
    w.edit.undo();
    EXPECT_EQ(w.edit.text(), QStringLiteral("abc")) << "the typed run is one unit";
    EXPECT_FALSE(w.edit.canUndo());
}

TEST(TextEditClipboard, copyCutAndPasteAreUnitsAndAPasteThatDoesNotFitIsRefusedWhole)
{
    Widget w;
    w.edit.setText(QStringLiteral("hello world"));
    w.edit.select(0, 5);
    w.edit.copy();
    EXPECT_EQ(clipboardText(), QStringLiteral("hello"));
    w.edit.select(5, 11);
    w.edit.cut();
    EXPECT_EQ(w.edit.text(), QStringLiteral("hello"));
    EXPECT_EQ(clipboardText(), QStringLiteral(" world"));
    // Six positions, as the break counts one. Five are taken, so a limit of 10 leaves the paste
    // one short and the limit of 11 below takes it exactly.
    setClipboardText(QStringLiteral("1\n2345"));
    w.edit.setMaxLength(10);
    {
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("貼り付ける文字列が長すぎるため、貼り付けを中断しました。\r\n（あと 5 文字まで入力できます）"));
        // Unlike an edit through the accessibility interface, a refused paste shows its message
        // before the call returns, so the box can be checked right after it.
        EXPECT_FALSE(w.edit.paste());
        ASSERT_EQ(boxes.asked().size(), 1);
        EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("貼り付け中断"));
    }
    EXPECT_EQ(w.edit.text(), QStringLiteral("hello")) << "nothing of a paste that does not fit";
    w.edit.setMaxLength(11);
    EXPECT_TRUE(w.edit.paste()) << "one that fits exactly";
    EXPECT_EQ(w.edit.text(), QStringLiteral("hello1\r\n2345")) << "a pasted break takes the document's kind, CR LF without breaks";
    // Two undos lead back to the start: one for the paste and one for the cut. Neither the copy
    // nor the refused paste has left a step between them.
    w.edit.undo();
    EXPECT_EQ(w.edit.text(), QStringLiteral("hello"));
    w.edit.undo();
    EXPECT_EQ(w.edit.text(), QStringLiteral("hello world"));

    // A selection the paste replaces makes room for it.
    w.edit.setText(QStringLiteral("abcdefghij"));
    w.edit.setMaxLength(10);
    // The document is full at ten, but the six selected characters go away with the paste, so the
    // six new ones fit.
    w.edit.select(2, 8);
    setClipboardText(QStringLiteral("123456"));
    EXPECT_TRUE(w.edit.paste());
    EXPECT_EQ(w.edit.text(), QStringLiteral("ab123456ij"));
}

TEST(TextEditKeys, aTypedOrPastedBreakTakesTheDocumentsKind)
{
    // In the mixed documents the expected kind is that of the first break: CR for "a\rb\r\nc" and
    // CR LF for "a\r\nb\nc". A text without a break falls back to CR LF.
    const struct { const char *name; QString text; QString typed; } cases[] = {
        {"LF", QStringLiteral("#!/bin/sh\necho"), QStringLiteral("\n")},
        {"CR", QStringLiteral("a\rb\r\nc"), QStringLiteral("\r")},
        {"CR LF", QStringLiteral("a\r\nb\nc"), QStringLiteral("\r\n")},
        {"no break", QStringLiteral("abc"), QStringLiteral("\r\n")},
        {"empty", QString(), QStringLiteral("\r\n")},
    };
    for (const auto &c : cases) {
        Widget w;
        w.edit.setText(c.text);
        w.edit.setSelStart(-1);
        QTest::keyClick(&w.edit, Qt::Key_Return);
        EXPECT_EQ(w.edit.text(), c.text + c.typed) << c.name << ": Enter";
        // Holds one break of each kind, so every conversion is tried: all three must come out as
        // the document's kind, not as they were copied.
        setClipboardText(QStringLiteral("x\r\ny\nz\r"));
        EXPECT_TRUE(w.edit.paste());
        EXPECT_EQ(w.edit.text(), c.text + c.typed + QStringLiteral("x") + c.typed + QStringLiteral("y") + c.typed
                                     + QStringLiteral("z") + c.typed)
            << c.name << ": paste";
    }
    // Breaks read from the file stay as they were.
    Widget w;
    w.edit.setText(QStringLiteral("a\nb\r\nc\rd"));
    // Between the a and its LF. Enter adds another LF, and the CR LF and CR further on must not be
    // rewritten to match.
    w.edit.setSelStart(1);
    QTest::keyClick(&w.edit, Qt::Key_Return);
    EXPECT_EQ(w.edit.text(), QStringLiteral("a\n\nb\r\nc\rd"));
}

TEST(TextEditKeys, theCaretNeverStopsInsideACharacterOutsideTheBmp)
{
    Widget w;
    // A character that takes two UTF-16 units. In the text below the first one is at 0 and 1, the
    // break is at 4, and the other two start at 5 and 7, with the end at 9.
    const QString yoshi = QString::fromUtf8("𠮷");
    w.edit.setText(yoshi + QStringLiteral("野家\r\n") + yoshi + yoshi);
    QTest::keyClick(&w.edit, Qt::Key_Right);
    EXPECT_EQ(w.edit.caretPosition(), 2) << "Right steps over both halves";
    QTest::keyClick(&w.edit, Qt::Key_Left);
    EXPECT_EQ(w.edit.caretPosition(), 0);
    QTest::keyClick(&w.edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(w.edit.selText(), yoshi);
    w.edit.setSelStart(1);
    EXPECT_EQ(w.edit.caretPosition(), 0) << "a position between the halves moves to the character's start";
    // Both ends are moved back to the start of their character: 1 becomes 0, and 8, between the
    // halves of the last one, becomes 7.
    w.edit.select(1, 8);
    EXPECT_EQ(w.edit.anchorPosition(), 0);
    EXPECT_EQ(w.edit.caretPosition(), 7);
    w.edit.setSelStart(-1);
    QTest::keyClick(&w.edit, Qt::Key_Backspace);
    EXPECT_EQ(w.edit.text(), yoshi + QStringLiteral("野家\r\n") + yoshi) << "Backspace deletes the whole character";
    // Position 6 is between the halves of the remaining second character, so the caret goes to 5
    // and Delete removes both units.
    w.edit.setSelStart(6);
    QTest::keyClick(&w.edit, Qt::Key_Delete);
    EXPECT_EQ(w.edit.text(), yoshi + QStringLiteral("野家\r\n"));
    w.edit.setSelStart(0);
    QTest::keyClick(&w.edit, Qt::Key_End);
    EXPECT_EQ(w.edit.caretPosition(), 4);
    QTest::mouseClick(w.edit.viewport(), Qt::LeftButton, {}, QPoint(3 + int(w.cell), w.edit.lineHeight() / 2));
    // Whichever side of the character the click is counted to, the caret may only go to an edge of
    // it, so just the position between the halves is ruled out.
    EXPECT_NE(w.edit.caretPosition(), 1) << "a click never lands between the halves";
}

TEST(TextEditMouse, clickDragDoubleClickAndShiftClick)
{
    Widget w;
    w.edit.setText(QStringLiteral("alpha beta\r\ngamma"));
    int ups = 0;
    // Counts releases of the left button only, so another button could not make up for a missing
    // signal.
    QObject::connect(&w.edit, &TextEdit::mouseUp, &w.edit, [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint) {
        if (b == Qt::LeftButton)
            ++ups;
    });
    QTest::mouseClick(w.edit.viewport(), Qt::LeftButton, {}, w.before(2, 0));
    EXPECT_EQ(w.edit.selStart(), 2);
    EXPECT_EQ(ups, 1);
    // Column 3 of the second line is position 11 + 3 = 14. The anchor stays at 2 from the click
    // before, which makes the selection 12 long.
    QTest::mouseClick(w.edit.viewport(), Qt::LeftButton, Qt::ShiftModifier, w.before(3, 1));
    EXPECT_EQ(w.edit.selStart(), 2);
    EXPECT_EQ(w.edit.selLength(), 12);

    // A press without Shift drops the old selection and sets a new anchor at 1; dragging to 4 then
    // selects positions 1 to 3.
    QTest::mousePress(w.edit.viewport(), Qt::LeftButton, {}, w.before(1, 0));
    // Built by hand so that it says the left button is held: Qt::NoButton is the button that
    // caused the event, as for every move, and Qt::LeftButton is the state that makes it a drag.
    QMouseEvent move(QEvent::MouseMove, w.before(4, 0), w.edit.viewport()->mapToGlobal(w.before(4, 0)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.edit.viewport(), &move);
    QTest::mouseRelease(w.edit.viewport(), Qt::LeftButton, {}, w.before(4, 0));
    EXPECT_EQ(w.edit.selText(), QStringLiteral("lph"));

    QTest::mouseDClick(w.edit.viewport(), Qt::LeftButton, {}, w.at(7, 0));
    EXPECT_EQ(w.edit.selText(), QStringLiteral("beta"));
}

TEST(TextEditMouse, wheelRaisesItsEventsAndScrollsThreeLinesUnlessHandled)
{
    Widget w;
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    w.edit.setText(text);
    // What the handlers answer through their reference argument; changing it later switches them
    // without connecting anew.
    bool handle = false;
    int downs = 0, ups = 0;
    QObject::connect(&w.edit, &TextEdit::mouseWheelDown, &w.edit, [&](bool &h) { ++downs; h = handle; });
    QObject::connect(&w.edit, &TextEdit::mouseWheelUp, &w.edit, [&](bool &h) { ++ups; h = handle; });
    auto wheel = [&](int delta) {
        // 120 is one step of a common wheel, in the angle delta. The pixel delta is left empty, so
        // the control has only the angle to go by.
        QWheelEvent e(QPointF(20, 20), w.edit.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(w.edit.viewport(), &e);
    };
    wheel(-120);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(w.edit.firstVisibleLine(), 3);
    wheel(120);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(w.edit.firstVisibleLine(), 0);
    handle = true;
    wheel(-120);
    EXPECT_EQ(w.edit.firstVisibleLine(), 0) << "a handled wheel step does not scroll";
}

TEST(TextEditMouse, rightClickRunsTheOpeningHandlerThenOpensThePopup)
{
    Widget w;
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    w.edit.setPopupMenu(&menu);
    // Starts as true, so the check below fails as well if the handler is never called.
    bool visibleAtHandler = true;
    QObject::connect(&w.edit, &TextEdit::popupMenuAboutToOpen, &w.edit, [&] { visibleAtHandler = menu.isVisible(); });
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10), w.edit.viewport()->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(w.edit.viewport(), &e);
    EXPECT_FALSE(visibleAtHandler);
    // The event has been handled and the menu is still open, so it is opened without waiting for a
    // choice. That is why the test has to close it itself.
    EXPECT_TRUE(menu.isVisible());
    menu.close();
}

TEST(TextEditInputMethod, compositionIsShownThenCommittedAsOneUnit)
{
    Widget w;
    KeyLog log(w.edit);
    int changes = 0;
    QObject::connect(&w.edit, &TextEdit::changed, &w.edit, [&] { ++changes; });
    w.edit.setText(QStringLiteral("ab"));
    w.edit.setSelStart(1);
    // Setting up the text may count as a change too; only what the input method does is to be
    // counted.
    changes = 0;

    QTextCharFormat underline;
    underline.setFontUnderline(true);
    // The cursor attribute puts the composition's cursor after its third character, and the length
    // of 1 makes it visible.
    QList<QInputMethodEvent::Attribute> attrs{
        {QInputMethodEvent::TextFormat, 0, 3, underline}, {QInputMethodEvent::Cursor, 3, 1, QVariant()}};
    QInputMethodEvent pre(QStringLiteral("かんじ"), attrs);
    QCoreApplication::sendEvent(&w.edit, &pre);
    EXPECT_EQ(w.edit.text(), QStringLiteral("ab")) << "composition text is not part of the text";
    EXPECT_EQ(changes, 0);
    // The document's caret stays at position 1 while composing, so a rectangle that lay at the
    // caret and not at the composition's cursor would fail here.
    const QRect imRect = w.edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(imRect.left(), w.edit.caretPos().x()) << "the candidate window follows the composition cursor";

    // Has no composition text, so this one event both ends the composition and puts in the final
    // text. The two characters go in at 1, which leaves the caret at 3.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("感じ"));
    QCoreApplication::sendEvent(&w.edit, &commit);
    EXPECT_EQ(w.edit.text(), QStringLiteral("a感じb"));
    EXPECT_EQ(w.edit.selStart(), 3);
    EXPECT_EQ(changes, 1);
    // One key-down with the code 229 for each of the two events sent, so handlers can tell that a
    // key went to the input method.
    ASSERT_EQ(log.down.size(), 2u);
    EXPECT_EQ(log.down[0].first, 229);
    EXPECT_EQ(log.down[1].first, 229);
    w.edit.undo();
    EXPECT_EQ(w.edit.text(), QStringLiteral("ab"));
}

TEST(TextEditInputMethod, aCommitThatDoesNotFitTheLimitIsRefusedWholeWithThePastesMessage)
{
    Widget w;
    w.edit.setText(QStringLiteral("abcd"));
    w.edit.setSelStart(-1);
    w.edit.setMaxLength(5); // room for one character
    // Sends a commit with no composition before it, straight to the control, as QTest has no
    // typing function for the input method.
    const auto commit = [&](const QString &text) {
        QInputMethodEvent e;
        e.setCommitString(text);
        QCoreApplication::sendEvent(&w.edit, &e);
    };
    {
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("貼り付ける文字列が長すぎるため、貼り付けを中断しました。\r\n（あと 1 文字まで入力できます）"));
        // Three characters for one free position. Cutting the text to what fits would leave 日
        // behind, which the checks below rule out.
        commit(QStringLiteral("日本語"));
        ASSERT_EQ(boxes.asked().size(), 1);
        EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("貼り付け中断"));
    }
    EXPECT_EQ(w.edit.text(), QStringLiteral("abcd")) << "not 日 alone: nothing of a commit that does not fit";
    // A refused commit must not leave an empty step that the user would later undo without seeing
    // anything happen.
    EXPECT_FALSE(w.edit.canUndo());
    {
        ScriptedMessageBox boxes;
        commit(QStringLiteral("日"));
        EXPECT_TRUE(boxes.asked().isEmpty()) << "one that fits exactly";
    }
    EXPECT_EQ(w.edit.text(), QStringLiteral("abcd日"));
    {
        ScriptedMessageBox boxes;
        boxes.expect(QStringLiteral("貼り付ける文字列が長すぎるため、貼り付けを中断しました。\r\n（あと 0 文字まで入力できます）"));
        commit(QStringLiteral("本"));
        EXPECT_EQ(boxes.asked().size(), 1) << "at the limit, even one character is told";
    }
    // Replacing a selection makes room, as for a paste.
    w.edit.select(0, 2);
    {
        ScriptedMessageBox boxes;
        // The text is full at five, and two characters replace the two selected ones, so the
        // length stays the same and no message is due.
        commit(QStringLiteral("日本"));
        EXPECT_TRUE(boxes.asked().isEmpty());
    }
    EXPECT_EQ(w.edit.text(), QStringLiteral("日本cd日"));
}

TEST(TextEditView, caretPosScrollCaretAndTheOneLineRectangle)
{
    Widget w;
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    w.edit.setText(text);
    w.edit.setSelStart(-1);
    // Moving the caret does not scroll, and caretPos is not clamped to the view, so a caret out of
    // sight has a point beyond the client area.
    EXPECT_GT(w.edit.caretPos().y(), w.edit.clientHeight()) << "the caret is below the client area";
    w.edit.scrollCaret();
    EXPECT_GE(w.edit.caretPos().y(), 0);
    // The added 1 makes this "at most the client height": the caret's line may touch the bottom
    // edge but not go past it.
    EXPECT_LT(w.edit.caretPos().y() + w.edit.lineHeight(), w.edit.clientHeight() + 1);
    w.edit.setSelStart(0);
    EXPECT_LT(w.edit.caretPos().y(), 0) << "above the client area: negative";

    // A rectangle one line high shows exactly the caret's line.
    w.edit.setRect(3, 0, w.edit.clientWidth(), w.edit.lineHeight() + 3);
    w.edit.setSelStart(w.edit.lineIndex(5));
    w.edit.scrollCaret();
    EXPECT_EQ(w.edit.firstVisibleLine(), 5);
    EXPECT_EQ(w.edit.caretPos(), QPoint(3, 0));
    w.edit.scrollLineDown();
    EXPECT_EQ(w.edit.firstVisibleLine(), 6);
    w.edit.scrollLineUp();
    EXPECT_EQ(w.edit.firstVisibleLine(), 5);
}

TEST(TextEditView, caretPosFollowsEveryChangeAroundAStillCaret)
{
    // The caret stays at one position while the view, the layout and the
    // text after it change; each time its point is that of a fresh control.
    auto fresh = [](const FixedCellEdit &like, const QString &text, qsizetype caret) {
        FixedCellEdit other(0);
        other.edit.setFont(like.edit.font());
        other.edit.setWordWrap(like.edit.wordWrap());
        const QRect r = like.edit.formatRect();
        other.edit.setRect(r);
        other.edit.setText(text);
        other.edit.setSelStart(caret);
        return other.edit.caretPos();
    };
    FixedCellEdit w(8);
    const QString rest = QStringLiteral("\r\nqrstuvwxyz").repeated(40);
    const QString text = QStringLiteral("abcdefghijklmnop") + rest;
    w.edit.setText(text);
    // Eight columns split the first line into "abcdefgh" and "ijklmnop", so 10 is column 2 of the
    // second screen line.
    w.edit.setSelStart(10); // on the second screen line of the first line
    const QPoint before = w.edit.caretPos();
    EXPECT_EQ(before, fresh(w, text, 10));
    w.edit.scrollLineDown();
    ASSERT_EQ(w.edit.firstVisibleLine(), 1);
    // The caret's position has not changed, only the view, so its point must move up by exactly
    // one line.
    EXPECT_EQ(w.edit.caretPos(), before - QPoint(0, w.edit.lineHeight()));
    // Back to the top first, since the comparison after the new wrap is with a control that is not
    // scrolled.
    w.edit.scrollLineUp();
    w.wrapAt(4); // the caret moves to the third screen line
    EXPECT_EQ(w.edit.caretPos(), fresh(w, text, 10));
    EXPECT_NE(w.edit.caretPos(), before);
    // A larger font changes the line height and how many characters fit in the same rectangle, so
    // both coordinates have to be worked out again.
    QFont big = w.edit.font();
    big.setPixelSize(24);
    w.edit.setFont(big);
    EXPECT_EQ(w.edit.caretPos(), fresh(w, text, 10));
    w.edit.select(2, 2);
    // Anchor 2 and caret 10, so deleting the selection takes out c to j and leaves "abklmnop" with
    // the caret at 2.
    w.edit.select(2, 10);
    w.edit.setSelText(QString()); // the caret stays at 2, its line gets shorter
    EXPECT_EQ(w.edit.caretPos(), fresh(w, w.edit.text(), 2));
}

TEST(TextEditView, theHorizontalBarShowsOnceALineIsWiderThanTheWindow)
{
    // Word wrap off, the rectangle following the client area.
    QWidget window;
    window.resize(300, 200);
    auto *edit = new TextEdit(&window);
    edit->setGeometry(0, 0, 300, 200);
    window.show();
    edit->setFocus();
    ASSERT_FALSE(edit->horizontalScrollBar()->isVisible());
    // A hundred characters are wider than the 300 pixels, and each is typed by itself, so the bar
    // has to appear during ordinary typing and not only after setText.
    QTest::keyClicks(edit, QString(100, u'x'));
    QCoreApplication::processEvents(); // the scroll area lays out its bars in a queued call
    EXPECT_TRUE(edit->horizontalScrollBar()->isVisible()) << "typing past the edge shows the bar";
    EXPECT_GT(edit->horizontalScrollBar()->maximum(), 0);
    const QPoint caret = edit->caretPos();
    EXPECT_GE(caret.x(), 0);
    EXPECT_LE(caret.x(), edit->clientWidth()) << "the caret stays in view";
    // The bar takes its height from the client area, so a line that was in view before could now
    // lie under it.
    EXPECT_LE(caret.y() + edit->lineHeight(), edit->clientHeight()) << "the bar does not hide the line";
    edit->setText(QStringLiteral("short"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(edit->horizontalScrollBar()->isVisible()) << "and hides again when nothing is wider";
}

TEST(TextEditView, typingAtTheEndOfTheWidestLineSetsTheHorizontalBarOnceInManyKeys)
{
    QWidget window;
    window.resize(300, 200);
    auto *edit = new TextEdit(&window);
    edit->setGeometry(0, 0, 300, 200);
    window.show();
    edit->setFocus();
    // Makes the line wider than the window first, so the bar is already there and the count below
    // measures only its growth.
    QTest::keyClicks(edit, QString(60, u'x'));
    QCoreApplication::processEvents();
    ASSERT_GT(edit->horizontalScrollBar()->maximum(), 0);
    int rangeChanges = 0;
    QObject::connect(edit->horizontalScrollBar(), &QScrollBar::rangeChanged, [&] { ++rangeChanges; });
    const int keys = 60;
    QTest::keyClicks(edit, QString(keys, u'x'));
    QCoreApplication::processEvents();
    EXPECT_GT(rangeChanges, 0);
    // At most 15 changes for 60 keys: the range must grow ahead of the text in larger steps, not
    // by one character at each key.
    EXPECT_LE(rangeChanges, keys / 4) << "a quarter of the window at a time";
    // The end of the widest line can always be scrolled to.
    edit->horizontalScrollBar()->setValue(edit->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // Setting the caret leaves the view at the bar's maximum. The room added in advance must not
    // be so large that the end of the line is scrolled out on the left.
    edit->setSelStart(-1);
    EXPECT_LE(edit->caretPos().x(), edit->clientWidth());
    EXPECT_GE(edit->caretPos().x(), 0);
}

TEST(TextEditView, aRectangleWiderThanTheControlIsReachedByScrolling)
{
    Widget w;
    w.edit.setWordWrap(true);
    // Rounded up, so that no part of the last cell is lost and 150 characters have room.
    w.edit.setRect(3, 0, 3 + int(std::ceil(150 * w.cell)), 200);
    w.edit.setText(QString(140, u'x'));
    EXPECT_EQ(w.edit.lines().count(), 1) << "wraps at the rectangle, not at the control";
    w.edit.setSelStart(-1);
    EXPECT_GT(w.edit.caretPos().x(), w.edit.clientWidth());
    // One page is the width of the client area, so the caret's point moves left by exactly that
    // much from 3 plus 140 cells.
    w.edit.scrollPageRight();
    QCoreApplication::processEvents(); // the bars follow the view at the next turn
    EXPECT_EQ(w.edit.horizontalScrollBar()->value(), w.edit.clientWidth());
    EXPECT_EQ(w.edit.caretPos().x(), 3 + int(140 * w.cell) - w.edit.clientWidth());
}

TEST(TextEditView, theBarsFollowTheViewAtTheNextTurnAndBeforeItPaints)
{
    Widget w; // no wrap; some lines are wider than the window
    QString text;
    // Every seventh line gets 200 letters and the others 5, so only some lines need the horizontal
    // bar.
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line %1 ").arg(i) + QString(i % 7 == 0 ? 200 : 5, u'x') + QStringLiteral("\r\n");
    w.edit.setText(text);
    QScrollBar *vertical = w.edit.verticalScrollBar();
    QScrollBar *horizontal = w.edit.horizontalScrollBar();
    // Many moves in one turn, as a repeated search makes them: the bars
    // show the last place once the event loop turns.
    for (const qsizetype p : {w.edit.lineIndex(200) + 150, w.edit.lineIndex(20), w.edit.textLength(),
                              w.edit.lineIndex(140) + 190}) {
        w.edit.setSelStart(p);
        w.edit.scrollCaret();
    }
    // The view itself moves at once, and only the bars wait. Both values are taken before the
    // event loop turns, so that the bars can be compared with them afterwards.
    const qsizetype first = w.edit.firstVisibleLine();
    const int offset = w.edit.caretPos().x();
    QCoreApplication::processEvents();
    EXPECT_GT(first, 100);
    EXPECT_EQ(vertical->value(), first);
    EXPECT_GT(horizontal->value(), 0);
    EXPECT_EQ(w.edit.caretPos().x(), offset) << "the bars' catching up moves nothing";
    // A paint before the turn shows them right too.
    w.edit.setSelStart(0);
    w.edit.scrollCaret();
    w.edit.scrollLineDown();
    w.edit.scrollLineDown();
    ASSERT_EQ(w.edit.firstVisibleLine(), 2);
    // Grabbing the viewport paints it without running the event loop, so the bars can be right
    // here only if painting brings them up to date.
    w.edit.viewport()->grab();
    EXPECT_EQ(vertical->value(), 2);
    EXPECT_EQ(horizontal->value(), 0);
    // Moving one bar while the other waits moves the view only that way.
    w.edit.setSelStart(w.edit.lineIndex(250));
    w.edit.scrollCaret();
    const qsizetype down = w.edit.firstVisibleLine();
    ASSERT_GT(down, 200);
    horizontal->setValue(30);
    EXPECT_EQ(w.edit.firstVisibleLine(), down);
    // Now the waiting vertical bar catches up with the view, and it must leave the horizontal
    // position just set as it is.
    QCoreApplication::processEvents();
    EXPECT_EQ(vertical->value(), down);
    EXPECT_EQ(horizontal->value(), 30);
}

} // namespace
