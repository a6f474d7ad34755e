/*
 * Checks how message text is prepared for display, how the real Qt box looks and answers, and how
 * the scripted replacement behaves. A Qt box blocks its caller, so those tests first hand a
 * callback to onNextModal, then call show(); the callback inspects the open box and closes it, and
 * show() returns the answer. The scripted tests need no window: a ScriptedMessageBox installs
 * itself as the service behind messageBoxes(), showMessage() reaches it there, and its destructor
 * puts the earlier service back.
 */
#include "platform/MessageBox.h"

#include "support/ModalDriver.h"
#include "support/ScriptedMessageBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QFontMetrics>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(MessageBoxText, CrLfAndLoneCrBreakTheLine)
{
    // A CR LF pair has to give one break, not two, while a blank line survives: "a\r\n\r\nb" holds
    // two pairs and becomes two LFs.
    EXPECT_EQ(messageBoxText(QStringLiteral("一行目\r\n二行目")), QStringLiteral("一行目\n二行目"));
    EXPECT_EQ(messageBoxText(QStringLiteral("a\rb\nc")), QStringLiteral("a\nb\nc"));
    EXPECT_EQ(messageBoxText(QStringLiteral("a\r\n\r\nb")), QStringLiteral("a\n\nb"));
}

TEST(MessageBoxText, ANumberOrAWordKeepsToTheJapaneseBesideIt)
{
    // U+00A0 is the no-break space, so a line cannot wrap there. In the first case both blanks
    // around the 2 change; in "a b" the blank stays ordinary, as neither neighbour is Japanese.
    const QString nbsp(QChar(0x00A0));
    EXPECT_EQ(messageBoxText(QStringLiteral("最初は 2 行目）。")),
              QStringLiteral("最初は") + nbsp + QStringLiteral("2") + nbsp + QStringLiteral("行目）。"));
    EXPECT_EQ(messageBoxText(QStringLiteral("Shift-JIS で")), QStringLiteral("Shift-JIS") + nbsp + QStringLiteral("で"));
    EXPECT_EQ(messageBoxText(QStringLiteral("a b\r\nc")), QStringLiteral("a b\nc")) << "Latin text breaks at its blanks";
}

TEST(QtMessageBox, IsWideEnoughForItsCaption)
{
    const QString caption = QStringLiteral("ファイルが見つかりません。");
    // If the callback never runs, least stays 0 and the EXPECT_GT below fails.
    int width = 0, least = 0;
    // Registered before show(), which returns only once the box is closed. Capturing the locals by
    // reference works because they outlive that call.
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        width = box->width();
        least = messageBoxMinimumWidth(caption, box->fontMetrics());
        // Ends the box's modal loop so that show() can return; the answer is not looked at here.
        box->done(0);
    });
    messageBoxes().show(nullptr, caption, caption, MessageIcon::Error, MessageButtons::Ok);
    // The minimum has to be strictly more than the bare width of the caption's text, so a box
    // exactly as wide as the text would not do.
    EXPECT_GT(least, QFontMetrics(QApplication::font()).horizontalAdvance(caption));
    EXPECT_GE(width, least);
}

namespace {

// Values copied out while the box is open, so the checks can run after show() has returned without
// touching the widget.
struct ShownBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Starts as something other than the expected PlainText, so a box that was never read fails
    // the format check.
    Qt::TextFormat format = Qt::AutoText;
    QStringList labels;
};

// Shows a real box, reads what the user sees and presses the button with
// that label (empty: Escape).
MessageAnswer runBox(MessageIcon icon, MessageButtons buttons, const QString &press, ShownBox &seen)
{
    onNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.format = box->textFormat();
        const QList<QAbstractButton *> buttonList = box->buttons();
        for (QAbstractButton *b : buttonList)
            seen.labels.append(b->text());
        // Escape is left to close the box by itself, with no done() as a fallback, because the
        // answer it produces is what the caller compares.
        if (press.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // Labels are compared whole, mnemonic included, so the caller passes "はい(&Y)" and not
        // "はい".
        for (QAbstractButton *b : buttonList) {
            if (b->text() == press) {
                b->click();
                return;
            }
        }
        // A label that is not there is a test failure, but the box still has to be closed or
        // show() would not return.
        ADD_FAILURE() << "no button " << press.toStdString();
        box->done(0);
    });
    // The fixed text carries both a CR LF and a tag, so one box shows whether breaks are
    // normalised and whether markup stays literal.
    return messageBoxes().show(nullptr, QStringLiteral("保存しますか？\r\n<b>x</b>"),
                               QStringLiteral("確認"), icon, buttons);
}

} // namespace

TEST(QtMessageBox, ShowsJapaneseButtonsAndReturnsThePressedOne)
{
    const QString ok = QStringLiteral("OK"), yes = QStringLiteral("はい(&Y)"),
                  no = QStringLiteral("いいえ(&N)"), cancel = QStringLiteral("キャンセル");
    // An empty press stands for Escape: it gives Ok where OK is the sole button and Cancel where a
    // Cancel button exists. YesNo has no Escape row.
    struct Case
    {
        MessageButtons buttons;
        QStringList labels;
        QString press;
        MessageAnswer expected;
    } cases[] = {
        {MessageButtons::Ok, {ok}, ok, MessageAnswer::Ok},
        {MessageButtons::Ok, {ok}, QString(), MessageAnswer::Ok},
        {MessageButtons::OkCancel, {ok, cancel}, ok, MessageAnswer::Ok},
        {MessageButtons::OkCancel, {ok, cancel}, QString(), MessageAnswer::Cancel},
        {MessageButtons::YesNo, {yes, no}, yes, MessageAnswer::Yes},
        {MessageButtons::YesNo, {yes, no}, no, MessageAnswer::No},
        {MessageButtons::YesNoCancel, {yes, no, cancel}, no, MessageAnswer::No},
        {MessageButtons::YesNoCancel, {yes, no, cancel}, cancel, MessageAnswer::Cancel},
        {MessageButtons::YesNoCancel, {yes, no, cancel}, QString(), MessageAnswer::Cancel},
    };
    for (const Case &c : cases) {
        ShownBox seen;
        const MessageAnswer answer = runBox(MessageIcon::Information, c.buttons, c.press, seen);
        SCOPED_TRACE(c.press.toStdString());
        EXPECT_EQ(answer, c.expected);
        // Qt orders a message box's buttons by platform style, so both lists are sorted and only
        // the set of labels is compared.
        QStringList sortedSeen = seen.labels, sortedWanted = c.labels;
        sortedSeen.sort();
        sortedWanted.sort();
        EXPECT_EQ(sortedSeen, sortedWanted);
        EXPECT_EQ(seen.caption, QStringLiteral("確認"));
        EXPECT_EQ(seen.text, QStringLiteral("保存しますか？\n<b>x</b>"));
        // With PlainText the user sees the characters <b>x</b>, not a bold x.
        EXPECT_EQ(seen.format, Qt::PlainText);
    }
}

TEST(QtMessageBox, ShowsTheAskedIcon)
{
    const std::pair<MessageIcon, QMessageBox::Icon> cases[] = {
        {MessageIcon::None, QMessageBox::NoIcon},
        {MessageIcon::Information, QMessageBox::Information},
        {MessageIcon::Warning, QMessageBox::Warning},
        {MessageIcon::Error, QMessageBox::Critical},
    };
    for (const auto &[icon, qtIcon] : cases) {
        ShownBox seen;
        runBox(icon, MessageButtons::Ok, QStringLiteral("OK"), seen);
        EXPECT_EQ(seen.icon, qtIcon);
    }
}

TEST(ScriptedMessageBox, AnswersFromTheScriptAndRecordsEachBox)
{
    ScriptedMessageBox boxes;
    // expect() returns the object, so expectations chain in the order the boxes should come. The
    // second names no answer and yields Ok below.
    boxes.expect(QStringLiteral("一つ目"), MessageAnswer::No).expect(QStringLiteral("二つ目"));
    EXPECT_EQ(showMessage(nullptr, QStringLiteral("一つ目"), QStringLiteral("題"),
                          MessageIcon::Warning, MessageButtons::YesNoCancel),
              MessageAnswer::No);
    EXPECT_EQ(showMessage(nullptr, QStringLiteral("二つ目"), QStringLiteral("題2")), MessageAnswer::Ok);
    ASSERT_EQ(boxes.asked().size(), 2);
    EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("題"));
    EXPECT_EQ(boxes.asked()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(boxes.asked()[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("一つ目"), QStringLiteral("二つ目")}));
    // Both expectations are used up, so the destructor has nothing left to report.
    EXPECT_TRUE(boxes.allAnswered());
}

TEST(ScriptedMessageBox, FailsOnABoxTheScriptDoesNotExpect)
{
    // EXPECT_NONFATAL_FAILURE wants exactly one failure with this text. The object lives inside
    // the braces so that whatever its destructor reports is counted too.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBox boxes;
            showMessage(nullptr, QStringLiteral("予定外"), QString());
        },
        "unexpected message box");
    // Since only one failure may occur, the expectation that was not met must not be reported a
    // second time when the object is destroyed.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBox boxes;
            boxes.expect(QStringLiteral("予定"), MessageAnswer::Yes);
            // A different box gets the least harmful answer.
            EXPECT_EQ(showMessage(nullptr, QStringLiteral("別"), QString(), MessageIcon::None,
                                  MessageButtons::YesNo),
                      MessageAnswer::No);
        },
        "was expected");
    // No box is shown here, so the failure can only come from the destructor at the closing brace.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessageBox boxes;
            boxes.expect(QStringLiteral("来ない"));
        },
        "never came");
}

TEST(ScriptedMessageBox, RestoresThePreviousServiceWhenItGoes)
{
    // Addresses are compared to prove identity. Ending the inner scope must bring back outer, not
    // the service that was there at the start.
    MessageBoxService *before = &messageBoxes();
    {
        ScriptedMessageBox outer;
        {
            ScriptedMessageBox inner;
            EXPECT_EQ(&messageBoxes(), &inner);
        }
        EXPECT_EQ(&messageBoxes(), &outer);
    }
    EXPECT_EQ(&messageBoxes(), before);
}
