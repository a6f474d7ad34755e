#include "compact/CommandForm.h"
#include "compact/TrayIcon.h"
#include "editor/MainForm.h"

#include "support/FakeDialogs.h"
#include "support/FakeNotifyShell.h"
#include "support/FakeShell.h"
#include "support/FakeWorkArea.h"
#include "support/ModalDriver.h"
#include "support/ScriptedMessageBox.h"
#include "platform/MenuItem.h"
#include "platform/MenuRouter.h"
#include "platform/richedit/RichEdit.h"
#include "search/ExcForm.h"
#include "search/FindForm.h"
#include "settings/IniProc.h"
#include "settings/TextConfig.h"
#include "platform/Colors.h"
#include "platform/TaskList.h"
#include "search/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class CompactModeTest : public testing::Test
{
protected:
    QTemporaryDir dir;
    TTextConfig config;
    ScriptedMessageBox boxes;
    FakeDialogs dialogs;
    FakeShell shellFake;
    FakeNotifyShell tray;
    FakeWorkArea screen;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TExcForm> exc;
    std::unique_ptr<TFindForm> find;

    TCommandForm *strip() const { return form->CompactWindow; }
    TRichEdit *edit() const { return form->CompactWindow->Edt_Comd; }

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir::cleanPath(dir.filePath(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    void create(const QStringList &args = {})
    {
        MainFormSetup s;
        s.settingsPath = QDir::cleanPath(dir.filePath(QStringLiteral("HEdit.Ini")));
        s.environment.defaultDirectory = dir.path() + QLatin1Char('/');
        s.environment.workArea = screen.available;
        s.arguments = args;
        s.currentDir = dir.path();
        form = std::make_unique<TMainForm>(config, s);
        exc = std::make_unique<TExcForm>(*form, config, form.get());
        find = std::make_unique<TFindForm>(*form, config, form.get());
        ExcForm = exc.get();
        FindForm = find.get();
    }

    // A release as the control reports it after a press of the same key.
    void pressAndRelease(quint16 vkey, TShiftState shift = 0)
    {
        quint16 k = vkey;
        strip()->Edt_ComdKeyDown(k, shift);
        k = vkey;
        strip()->Edt_ComdKeyUp(k, shift);
    }

    void TearDown() override
    {
        find.reset();
        exc.reset();
        form.reset();
        EXPECT_TRUE(boxes.allAnswered()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
};

TEST_F(CompactModeTest, EnteringMovesTextCaretAndWrapIntoTheStrip)
{
    config.SetWordWrap(true);
    const QString path = write(QStringLiteral("a.txt"), QByteArray("first line\r\nsecond line\r\nthird"));
    create({path});
    form->show();
    form->RTMain->setWordWrap(true);
    form->RTMain->setSelStart(15);
    config.SetModified(true);
    config.SetCompactWordWrap(true);

    form->MMMode->click();

    EXPECT_TRUE(config.CompactActive);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_FALSE(form->RTMain->WordWrap());
    EXPECT_TRUE(edit()->WordWrap());
    EXPECT_EQ(edit()->Text(), QStringLiteral("first line\r\nsecond line\r\nthird"));
    EXPECT_EQ(edit()->SelStart(), 15);
    EXPECT_EQ(config.CaretLine, 1);
    EXPECT_EQ(config.CaretColumn, 4);
    EXPECT_EQ(strip()->caretHint(), QStringLiteral("2行目:5文字目"));
    EXPECT_TRUE(config.Modified);
    EXPECT_TRUE(strip()->trayIcon->isRegistered());
    EXPECT_EQ(tray.icons.first().tip, QStringLiteral("ひそりエディタ"));
    // Full width against the bottom of the work area.
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 770 - strip()->height(), 1280, strip()->height()));

    // Ctrl+M in the strip leaves the mode through its popup menu's shortcut.
    EXPECT_TRUE(TMenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::CTRL, Qt::Key_M)));
    EXPECT_FALSE(config.CompactActive);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_TRUE(form->RTMain->WordWrap());
    EXPECT_TRUE(tray.icons.isEmpty());
    EXPECT_EQ(edit()->TextLength(), 0);
    EXPECT_TRUE(config.Modified);
}

TEST_F(CompactModeTest, TextTypedInTheStripComesBackAndMarksTheDocument)
{
    create();
    form->show();
    form->RTMain->setText(QStringLiteral("abc"));
    config.SetModified(false);
    form->RTMain->setSelStart(1);
    form->EnterCompactMode();
    EXPECT_FALSE(config.Modified);

    edit()->setSelStart(3);
    QTest::keyClick(edit(), Qt::Key_X);
    EXPECT_TRUE(config.Modified);
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral("（更新）")));
    edit()->setSelStart(2);

    strip()->PMM_ModeExitClick();
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("abcx"));
    EXPECT_EQ(form->RTMain->SelStart(), 2);
    EXPECT_TRUE(config.Modified);
}

TEST_F(CompactModeTest, EnteringAndLeavingWithoutTypingKeepsModified)
{
    create();
    form->show();
    form->RTMain->setText(QStringLiteral("text"));
    for (bool modified : {false, true}) {
        config.SetModified(modified);
        form->EnterCompactMode();
        EXPECT_EQ(config.Modified, modified);
        strip()->PMM_ModeExitClick();
        EXPECT_EQ(config.Modified, modified);
        EXPECT_EQ(form->RTMain->Text(), QStringLiteral("text"));
    }
}

TEST_F(CompactModeTest, FindAndReplaceDialogsCloseOnEnteringAndFindOnLeaving)
{
    create();
    form->show();
    find->show();
    exc->show();
    form->EnterCompactMode();
    EXPECT_FALSE(find->isVisible());
    EXPECT_FALSE(exc->isVisible());
    find->show();
    strip()->PMM_ModeExitClick();
    EXPECT_FALSE(find->isVisible());
}

TEST_F(CompactModeTest, EnteringTwiceKeepsTheStripsText)
{
    config.SetStartCompact(false);
    create();
    form->show();
    form->RTMain->setText(QStringLiteral("old"));
    form->EnterCompactMode();
    edit()->setText(QStringLiteral("new"));
    form->MMModeClick();
    EXPECT_EQ(edit()->Text(), QStringLiteral("new"));
}

TEST_F(CompactModeTest, StripWordWrapFollowsTheSettingEitherWay)
{
    create();
    form->show();
    edit()->setWordWrap(true);
    config.SetCompactWordWrap(false);
    form->EnterCompactMode();
    EXPECT_FALSE(edit()->WordWrap());
}

TEST_F(CompactModeTest, WithoutATrayTheStripStillShowsAndCannotBeHidden)
{
    tray.trayAvailable = false;
    boxes.expect(QStringLiteral("タスクトレイにアイコンを登録できません。"));
    create();
    form->show();
    form->RTMain->setText(QStringLiteral("keep me"));
    form->EnterCompactMode();
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(edit()->Text(), QStringLiteral("keep me"));
    strip()->PMMemoPopup();
    EXPECT_FALSE(strip()->PMMini->isEnabled());
    strip()->PMMiniClick();
    EXPECT_TRUE(strip()->isVisible());
    strip()->PMM_ModeExitClick();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("keep me"));
}

TEST_F(CompactModeTest, MinimiseHidesTheStripAndTheIconBringsItBack)
{
    create();
    form->show();
    form->EnterCompactMode();
    strip()->PMMemoPopup();
    EXPECT_TRUE(strip()->PMMini->isEnabled());
    strip()->TaskMenuPopup();
    EXPECT_FALSE(strip()->PMRest->isEnabled());
    strip()->PMMiniClick();
    EXPECT_FALSE(strip()->isVisible());
    EXPECT_TRUE(strip()->trayIcon->isRegistered());
    strip()->TaskMenuPopup();
    EXPECT_TRUE(strip()->PMRest->isEnabled());
    // A left press on the icon shows the strip again.
    tray.send(strip()->trayIcon->iconId(), NotifyMessage::LButtonDown);
    EXPECT_TRUE(strip()->isVisible());
    // Leaving from the icon's menu while hidden works as from the strip.
    strip()->PMMiniClick();
    strip()->MenuItem24->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(config.CompactActive);
}

TEST_F(CompactModeTest, KeyReleasesInTheStrip)
{
    create();
    form->show();
    form->RTMain->setText(QStringLiteral("abc\r\ndef"));
    form->EnterCompactMode();
    config.SetModified(false);
    // The control's own flag is set by a change (made here as the program's,
    // which does not mark the document), as typing would.
    edit()->setSelStart(1);
    strip()->Loading = true;
    edit()->setSelText(QStringLiteral("z"));
    strip()->Loading = false;
    ASSERT_TRUE(edit()->Modified());
    ASSERT_FALSE(config.Modified);

    const struct
    {
        quint16 key;
        bool marks;
    } table[] = {
        {vk::Left, false}, {vk::Next, false}, {vk::F5, false}, {vk::Insert, true},
        {vk::Shift, false}, {vk::Processkey, false}, {vk::Back, true}, {'A', true},
    };
    for (const auto &row : table) {
        config.SetModified(false);
        pressAndRelease(row.key);
        EXPECT_EQ(config.Modified, row.marks) << row.key;
    }
    // Insert toggles nothing in the strip: there is no indicator.
    EXPECT_EQ(form->statusPanel(2), QStringLiteral("挿入"));
    // A release with Ctrl held is a shortcut's.
    config.SetModified(false);
    pressAndRelease('A', ssCtrl);
    EXPECT_FALSE(config.Modified);
    // Delete refreshes the line count as well.
    config.SetLineCount(0);
    pressAndRelease(vk::Delete);
    EXPECT_EQ(config.LineCount, 2);
}

TEST_F(CompactModeTest, EnterReleaseWhileTheFindDialogShowsIsTheSearchs)
{
    create();
    form->show();
    form->RTMain->setText(QStringLiteral("abc"));
    form->EnterCompactMode();
    edit()->setSelText(QStringLiteral("x"));
    config.SetModified(false);
    find->show();
    pressAndRelease(vk::Return);
    EXPECT_FALSE(config.Modified);
    EXPECT_EQ(strip()->LastKey, vk::Return);
    find->hide();
    pressAndRelease(vk::Return);
    EXPECT_TRUE(config.Modified);
}

TEST_F(CompactModeTest, InputMethodTextMarksTheDocumentButProgramCopiesDoNot)
{
    create();
    form->show();
    form->RTMain->setText(QStringLiteral("abc"));
    config.SetModified(false);
    form->EnterCompactMode();
    EXPECT_FALSE(config.Modified);

    // A composition alone changes nothing.
    QInputMethodEvent preedit(QStringLiteral("にほん"), {});
    QCoreApplication::sendEvent(edit(), &preedit);
    EXPECT_FALSE(config.Modified);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QCoreApplication::sendEvent(edit(), &commit);
    EXPECT_EQ(edit()->Text(), QStringLiteral("日本abc"));
    EXPECT_TRUE(config.Modified);

    // The program's own copy (an open in the mode) does not mark it, also
    // right after a composition.
    const QString path = write(QStringLiteral("b.txt"), QByteArray("other"));
    config.SetModified(false);
    QInputMethodEvent preedit2(QStringLiteral("か"), {});
    QCoreApplication::sendEvent(edit(), &preedit2);
    QCoreApplication::processEvents();
    form->OpenDocument(path);
    EXPECT_EQ(edit()->Text(), QStringLiteral("other"));
    EXPECT_FALSE(config.Modified);
}

TEST_F(CompactModeTest, PlacementsFromTheMenuAndTheirStoredGeometry)
{
    create();
    form->show();
    form->EnterCompactMode();
    const int h = strip()->height();
    strip()->PMRightTop->click();
    // After 下 the stored width is the work area's: the corner is as wide.
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 0, 1280, h));
    EXPECT_EQ(config.CompactPosition, 5);
    strip()->resize(400, h);
    EXPECT_EQ(config.CompactWidth, 400);
    const struct
    {
        TMenuItem *item;
        int code;
        QRect place;
    } table[] = {
        {strip()->PMLeftBottom, 2, QRect(0, 770 - h, 400, h)},
        {strip()->PMRightBottom, 4, QRect(880, 770 - h, 400, h)},
        {strip()->PMLeftTop, 3, QRect(0, 0, 400, h)},
        {strip()->PMRightTop, 5, QRect(880, 0, 400, h)},
        {strip()->PMTop, 1, QRect(0, 0, 1280, h)},
        {strip()->PMBottom, 0, QRect(0, 770 - h, 1280, h)},
    };
    for (const auto &row : table) {
        row.item->click();
        EXPECT_EQ(strip()->frameGeometry(), row.place) << row.code;
        EXPECT_EQ(config.CompactPosition, row.code);
        EXPECT_EQ(config.CompactTop, row.place.y());
        EXPECT_EQ(config.CompactLeft, row.place.x());
        EXPECT_EQ(config.CompactWidth, row.place.width());
    }
    // The shortcut keys reach the same items.
    EXPECT_TRUE(TMenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::SHIFT, Qt::Key_F1)));
    EXPECT_EQ(config.CompactPosition, 1);
}

TEST_F(CompactModeTest, HiddenStripsHeightChangeKeepsTheStoredGeometry)
{
    QFile ini(QDir::cleanPath(dir.filePath(QStringLiteral("HEdit.Ini"))));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[H-MODE]\r\nMODEPOS=6\r\nHTOP=100\r\nHLEFT=50\r\nHWIDTH=300\r\n[FONT]\r\nHFONTSIZE=20\r\n");
    ini.close();
    create();
    EXPECT_EQ(config.CompactTop, 100);
    EXPECT_EQ(config.CompactLeft, 50);
    EXPECT_EQ(config.CompactWidth, 300);
    form->show();
    form->EnterCompactMode();
    EXPECT_EQ(strip()->frameGeometry().topLeft(), QPoint(50, 100));
    EXPECT_EQ(strip()->width(), 300);
}

TEST_F(CompactModeTest, ClientHeightFollowsTheFont)
{
    create();
    for (int px : {12, 16}) {
        strip()->setClientHeight(px + px * 4 / 5);
        EXPECT_EQ(strip()->clientHeight(), px == 12 ? 21 : 28);
        EXPECT_EQ(edit()->height(), strip()->clientHeight());
        EXPECT_EQ(strip()->height(), strip()->clientHeight() + 2 * TCommandForm::FrameWidth);
    }
}

TEST_F(CompactModeTest, TheCaretsColumnCountsACharacterOutsideTheBmpOnce)
{
    create();
    form->show();
    form->RTMain->setText(QString::fromUtf8("𠮷野家の牛丼"));
    form->RTMain->setSelStart(-1);
    form->EnterCompactMode();
    strip()->PMMemoPopup();
    EXPECT_EQ(strip()->PMLineView->caption(), QStringLiteral("1行目 7文字目"));
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("7文字目"));
}

TEST_F(CompactModeTest, PopupShowsTheCaretAndEnablesWhatApplies)
{
    create();
    EXPECT_EQ(strip()->caretHint(), QStringLiteral("1行目:1文字目"));
    form->show();
    form->RTMain->setText(QStringLiteral("abc\r\ndefgh"));
    form->RTMain->setSelStart(8);
    form->EnterCompactMode();
    strip()->PMMemoPopup();
    EXPECT_EQ(strip()->PMLineView->caption(), QStringLiteral("2行目 5文字目"));
    EXPECT_FALSE(strip()->PMUndo->isEnabled());
    EXPECT_FALSE(strip()->PMCopy->isEnabled());
    EXPECT_TRUE(strip()->PMSelectAll->isEnabled());
    edit()->select(0, 2);
    strip()->PMMemoPopup();
    EXPECT_TRUE(strip()->PMCopy->isEnabled());
    EXPECT_TRUE(strip()->PMCut->isEnabled());
    EXPECT_TRUE(strip()->PMDelete->isEnabled());
}

TEST_F(CompactModeTest, UndoOnceDeleteAndSelectAll)
{
    create();
    form->show();
    form->RTMain->setText(QStringLiteral("abcd"));
    form->EnterCompactMode();
    config.SetModified(false);
    edit()->setSelStart(1);
    strip()->PMDeleteClick();
    EXPECT_EQ(edit()->Text(), QStringLiteral("acd"));
    EXPECT_TRUE(config.Modified);
    strip()->PMUndoClick();
    EXPECT_EQ(edit()->Text(), QStringLiteral("abcd"));
    strip()->PMUndoClick();
    EXPECT_EQ(edit()->Text(), QStringLiteral("abcd"));
    strip()->PMSelectAllClick();
    EXPECT_EQ(edit()->SelLength(), 4);
    strip()->PMM_FileButtomClick();
    EXPECT_EQ(edit()->SelStart(), 4);
    strip()->PMM_FileTopClick();
    EXPECT_EQ(edit()->SelStart(), 0);

    // Its shortcut Ctrl+Delete, as in the main window, acts only on a
    // selection: the opening handler disables 削除 without one, and a
    // disabled item's shortcut does nothing.
    config.SetModified(false);
    edit()->setSelStart(1);
    EXPECT_TRUE(TMenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::CTRL, Qt::Key_Delete)));
    EXPECT_EQ(edit()->Text(), QStringLiteral("abcd"));
    EXPECT_FALSE(config.Modified);
    edit()->select(1, 3);
    EXPECT_TRUE(TMenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::CTRL, Qt::Key_Delete)));
    EXPECT_EQ(edit()->Text(), QStringLiteral("ad"));
    EXPECT_TRUE(config.Modified);
}

TEST_F(CompactModeTest, AutoIndentInTheStrip)
{
    create();
    config.SetAutoIndent(true);
    form->show();
    form->RTMain->setText(QStringLiteral("    abcd  "));
    form->EnterCompactMode();
    edit()->setSelStart(6);
    QTest::keyClick(edit(), Qt::Key_Return);
    EXPECT_EQ(edit()->Lines().line(1), QStringLiteral("    cd"));
    EXPECT_EQ(edit()->SelStart(), edit()->LineIndex(1) + 4);
}

TEST_F(CompactModeTest, QuitFromTheStripStoresTheGeometryAndClosesTheMainWindow)
{
    create();
    form->show();
    form->EnterCompactMode();
    strip()->move(10, 20);
    strip()->PMM_AppExitClick();
    EXPECT_EQ(config.CompactTop, 20);
    EXPECT_EQ(config.CompactLeft, 10);
    EXPECT_TRUE(config.CompactActive);
}

TEST_F(CompactModeTest, SettingsFromTheStripCancelledStillRewriteAndKeepModified)
{
    create();
    form->show();
    form->EnterCompactMode();
    const QString ini = QDir::cleanPath(dir.filePath(QStringLiteral("HEdit.Ini")));
    QFile::remove(ini);
    config.SetModified(true);
    onNextModal([](QWidget *modal) { modal->findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->click(); });
    strip()->PMIniClick();
    EXPECT_TRUE(QFile::exists(ini));
    EXPECT_TRUE(config.Modified);
}

TEST_F(CompactModeTest, SystemColoursChosenFromTheStripApplyAtOnce)
{
    create();
    form->show();
    config.SetCompactBackColor(TColor(0x0000FF)); // red
    form->ApplyBackColors();
    form->EnterCompactMode();
    ASSERT_EQ(edit()->backgroundColor(), QColor(255, 0, 0));
    onNextModal([](QWidget *modal) {
        modal->findChild<QCheckBox *>(QStringLiteral("CB_HSystemColor"))->setChecked(true);
        modal->findChild<QPushButton *>(QStringLiteral("Btn_Exit"))->click();
    });
    strip()->PMIniClick();
    EXPECT_TRUE(config.CompactUseSystemColor);
    EXPECT_EQ(edit()->backgroundColor(), systemColor(syscolor::Window));
    EXPECT_TRUE(strip()->isVisible());
    EXPECT_EQ(strip()->frameGeometry().bottom() + 1, 770);
}

TEST_F(CompactModeTest, WithDebugLevelTheMainWindowStaysAndCannotEnterAgain)
{
    create();
    form->DebugLevel = 1;
    form->show();
    form->RTMain->setText(QStringLiteral("as entered"));
    form->EnterCompactMode();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(strip()->isVisible());
    edit()->setText(QStringLiteral("changed in the strip"));
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("as entered"));
    // Ctrl+M in the visible main window must not copy the old text over the strip's.
    form->MMMode->click();
    EXPECT_EQ(edit()->Text(), QStringLiteral("changed in the strip"));
    strip()->PMM_ModeExitClick();
    EXPECT_EQ(form->RTMain->Text(), QStringLiteral("changed in the strip"));
}

TEST_F(CompactModeTest, PasteInsertsPlainTextAndLeavesOnlyThatOnTheClipboard)
{
    create();
    form->show();
    form->RTMain->setText(QStringLiteral("ab"));
    form->EnterCompactMode();
    strip()->activateWindow();
    edit()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit()->hasFocus(); }, 2000));
    auto *mime = new QMimeData;
    mime->setHtml(QStringLiteral("<b>bold</b>"));
    mime->setText(QStringLiteral("bold"));
    QGuiApplication::clipboard()->setMimeData(mime);
    config.SetModified(false);
    edit()->setSelStart(1);
    strip()->PMPasteClick();
    EXPECT_EQ(edit()->Text(), QStringLiteral("aboldb"));
    EXPECT_TRUE(config.Modified);
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bold"));
    // Cut puts the selection on the clipboard and takes it out of the text.
    edit()->select(1, 5);
    strip()->PMCutClick();
    EXPECT_EQ(edit()->Text(), QStringLiteral("ab"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bold"));
}

// Once normally, once after a start in the compact mode, where the main
// window's first activation comes only with leaving.
class CaretAfterLeaving : public CompactModeTest, public testing::WithParamInterface<bool>
{
};

TEST_P(CaretAfterLeaving, TheCaretModelIsWhereTheCaretIs)
{
    const bool startedCompact = GetParam();
    create();
    if (!startedCompact)
        form->show();
    form->RTMain->setText(QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
    form->EnterCompactMode();
    edit()->setSelStart(13); // after "three"
    strip()->PMM_ModeExitClick();
    // The window system's activation, which comes after the leaving.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 2000));
    QCoreApplication::processEvents();

    EXPECT_EQ(form->RTMain->SelStart(), 13);
    EXPECT_EQ(config.CaretLine, 2);
    EXPECT_EQ(config.CaretColumn, 5);
    EXPECT_EQ(form->statusPanel(0), QStringLiteral("3行目"));
    EXPECT_EQ(form->statusPanel(1), QStringLiteral("6文字目"));

    // A search from the caret downward starts there: the o of four.
    find->showDialog();
    find->CB_FindText->setEditText(QStringLiteral("o"));
    find->RG_FindStartPosition->setItemIndex(1);
    find->RG_Find->setItemIndex(1);
    find->Btn_FindClick();
    EXPECT_EQ(form->RTMain->SelStart(), 15);
    EXPECT_EQ(form->RTMain->SelLength(), 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, CaretAfterLeaving, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) {
                             return std::string(i.param ? "StartedCompact" : "EnteredFromTheMainWindow");
                         });

TEST_F(CompactModeTest, LeavingShowsTheCaretInTheMainEditor)
{
    QStringList lines;
    for (int i = 0; i < 3000; ++i)
        lines << QStringLiteral("line %1").arg(i);
    create();
    form->resize(600, 400);
    form->show();
    form->RTMain->setText(lines.join(QStringLiteral("\r\n")));
    form->EnterCompactMode();
    edit()->setSelStart(edit()->LineIndex(2998) + 3);
    strip()->PMM_ModeExitClick();
    const QPoint caret = form->RTMain->caretPos();
    EXPECT_GE(caret.y(), 0);
    EXPECT_LT(caret.y(), form->RTMain->clientHeight());
    EXPECT_GT(form->RTMain->firstVisibleLine(), 2900);
}

TEST_F(CompactModeTest, TheStripFollowsItsPlacementWhenTheWorkAreaChanges)
{
    create();
    form->show();
    form->EnterCompactMode();
    const int h = strip()->height();
    ASSERT_EQ(strip()->frameGeometry(), QRect(0, 770 - h, 1280, h));

    // The panel moves from the bottom to the top.
    screen.change(QRect(0, 30, 1280, 770), QSize(1280, 800));
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 800 - h, 1280, h));
    // The top placements sit below it.
    strip()->PMTop->click();
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 30, 1280, h));
    strip()->resize(400, h);
    strip()->PMRightTop->click();
    EXPECT_EQ(strip()->frameGeometry(), QRect(880, 30, 400, h));
    // Back to the bottom, 40 high now: the strip goes up to the screen's top,
    // and the stored geometry follows.
    screen.change(QRect(0, 0, 1280, 760), QSize(1280, 800));
    EXPECT_EQ(strip()->frameGeometry(), QRect(880, 0, 400, h));
    EXPECT_EQ(config.CompactTop, 0);
    // Hidden by 最小化 it follows as well, and comes back there.
    strip()->PMBottom->click();
    strip()->PMMiniClick();
    screen.change(QRect(0, 0, 1024, 738), QSize(1024, 768));
    strip()->PMRestClick();
    EXPECT_EQ(strip()->frameGeometry(), QRect(0, 738 - h, 1024, h));

    // The free placement stays where it is, only kept inside the screen.
    config.SetCompactPosition(6);
    strip()->setGeometry(500, 300, 300, h);
    screen.change(QRect(0, 30, 1024, 738), QSize(1024, 768));
    EXPECT_EQ(strip()->frameGeometry(), QRect(500, 300, 300, h));
    screen.change(QRect(0, 0, 640, 450), QSize(640, 480));
    EXPECT_EQ(strip()->frameGeometry(), QRect(340, 300, 300, h));
    EXPECT_EQ(config.CompactLeft, 340);

    // Out of the mode the hidden strip stays where it is.
    strip()->PMM_ModeExitClick();
    const QRect left = strip()->frameGeometry();
    screen.change(QRect(0, 0, 1280, 770), QSize(1280, 800));
    EXPECT_EQ(strip()->frameGeometry(), left);
}

TEST_F(CompactModeTest, TheIconComesWhenATrayAppearsLater)
{
    tray.trayAvailable = false;
    boxes.expect(QStringLiteral("タスクトレイにアイコンを登録できません。"));
    create();
    form->show();
    form->EnterCompactMode();
    ASSERT_FALSE(strip()->trayIcon->isRegistered());
    strip()->PMMemoPopup();
    EXPECT_FALSE(strip()->PMMini->isEnabled());
    EXPECT_EQ(tray.waitingForTray(), 1);

    tray.startTray();
    EXPECT_TRUE(strip()->trayIcon->isRegistered());
    ASSERT_EQ(tray.icons.size(), 1);
    EXPECT_EQ(tray.icons.first().tip, QStringLiteral("ひそりエディタ"));
    // 最小化 works now, also by its shortcut, and the icon brings the strip back.
    strip()->PMMemoPopup();
    EXPECT_TRUE(strip()->PMMini->isEnabled());
    EXPECT_TRUE(TMenuRouter::instance().dispatch(edit(), QKeyCombination(Qt::CTRL, Qt::Key_W)));
    EXPECT_FALSE(strip()->isVisible());
    tray.send(strip()->trayIcon->iconId(), NotifyMessage::LButtonDown);
    EXPECT_TRUE(strip()->isVisible());
    strip()->PMM_ModeExitClick();
    EXPECT_TRUE(tray.icons.isEmpty());

    // A tray that comes only after leaving brings no icon.
    tray.trayAvailable = false;
    boxes.expect(QStringLiteral("タスクトレイにアイコンを登録できません。"));
    form->EnterCompactMode();
    strip()->PMM_ModeExitClick();
    tray.startTray();
    EXPECT_FALSE(strip()->trayIcon->isRegistered());
    EXPECT_TRUE(tray.icons.isEmpty());
}

TEST_F(CompactModeTest, WindowsOpenedFromTheStripStayOffTheTaskList)
{
    create();
    form->show();
    EXPECT_TRUE(listedOnTaskList(form.get()));
    form->EnterCompactMode();
    EXPECT_FALSE(listedOnTaskList(strip()));

    strip()->PMFindClick();
    ASSERT_TRUE(find->isVisible());
    EXPECT_FALSE(listedOnTaskList(find.get()));
    bool settingsListed = true;
    onNextModal([&](QWidget *modal) {
        settingsListed = listedOnTaskList(modal);
        modal->findChild<QPushButton *>(QStringLiteral("Btn_Cancel"))->click();
    });
    strip()->PMIniClick();
    EXPECT_FALSE(settingsListed);

    // Back in the main window, the same dialog is listed again.
    strip()->PMM_ModeExitClick();
    EXPECT_TRUE(listedOnTaskList(form.get()));
    form->MMFindShow->click();
    ASSERT_TRUE(find->isVisible());
    EXPECT_TRUE(listedOnTaskList(find.get()));
}

} // namespace

TEST_F(CompactModeTest, TheStripsLineFollowsItsWidth)
{
    create();
    form->show();
    form->MMMode->click();
    auto rightEdge = [this] { return edit()->formatRect().left() + edit()->formatRect().width(); };
    EXPECT_EQ(rightEdge(), edit()->clientWidth());
    strip()->resize(500, strip()->height());
    QApplication::processEvents();
    ASSERT_LT(edit()->clientWidth(), 500);
    EXPECT_EQ(rightEdge(), edit()->clientWidth());
}

TEST_F(CompactModeTest, EveryChangeTypedInTheStripMarksTheDocument)
{
    const QString path = write(QStringLiteral("a.txt"), QByteArray("abc def\r\nxyz"));
    create({path});
    form->show();
    form->EnterCompactMode();
    EXPECT_FALSE(config.Modified) << "entering copies the text without marking it";
    strip()->activateWindow();
    edit()->setFocus();

    // Keys whose release the key-up rules do not count, but which change the text.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Backspace, Qt::ControlModifier},
        {Qt::Key_Return, Qt::ControlModifier},
    };
    for (const auto &k : keys) {
        config.SetModified(false);
        edit()->setSelStart(5);
        const QString before = edit()->Text();
        QTest::keyClick(edit(), k.key, k.modifiers);
        ASSERT_NE(edit()->Text(), before) << k.key;
        EXPECT_TRUE(config.Modified) << k.key;
    }

    // The program's own copies do not: a reload into the strip, and leaving.
    config.SetModified(false);
    EXPECT_TRUE(form->OpenDocument(path));
    EXPECT_FALSE(config.Modified);
    form->LeaveCompactMode();
    EXPECT_FALSE(config.Modified);
}
