/*
 * Tests the module that owns the open, save and font dialogs, with fakes taking the place of the
 * real system dialogs. A test queues an answer or a cancel, calls execute(), and then reads two
 * things: the request that reached the fake and the state the dialog kept. Requests are recorded
 * in order, cancelled runs included, so index 1 is the second run. The kept state matters because
 * the same dialog objects are used again for each later command.
 */
#include "dialogs/CommonDialogs.h"
#include "dialogs/FileDialog.h"
#include "dialogs/FontDialog.h"

#include "support/FakeDialogs.h"
#include "platform/FileDialogs.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using O = FileDialogOptions;

// The order of the members matters. The module is a child of mainWindow but is held by value, so
// it has to be destroyed first and leave its parent; members go in reverse order, which ensures
// that. Declared the other way round, mainWindow would delete a child that was never allocated on
// its own. Each test gets a new set.
class CommonDialogsTest : public ::testing::Test
{
protected:
    QWidget mainWindow;
    CommonDialogs module{&mainWindow};
    FakeDialogs dialogs;
};

} // namespace

TEST_F(CommonDialogsTest, HoldsTheThreeDialogsUnderTheirNames)
{
    EXPECT_EQ(module.parent(), &mainWindow);
    EXPECT_EQ(module.openDialog()->objectName(), QStringLiteral("OpenDialog"));
    EXPECT_EQ(module.saveDialog()->objectName(), QStringLiteral("SaveDialog"));
    EXPECT_EQ(module.fontDialog()->objectName(), QStringLiteral("FontDialog"));
    EXPECT_EQ(module.openDialog()->kind(), FileDialog::Kind::Open);
    EXPECT_EQ(module.saveDialog()->kind(), FileDialog::Kind::Save);
}

TEST_F(CommonDialogsTest, OpenDialogOffersTextHtmlAndAllFilesTextFirst)
{
    const O &open = module.openDialog()->options();
    // The filter is a run of label and pattern pairs split by "|", with ";" between the patterns
    // of one entry. Six fields here make the three entries counted below.
    EXPECT_EQ(open.filter, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|HTML文章(*.html,*.htm)|*.html;*.htm|"
                                          "すべてのﾌｧｲﾙ(*.*)|*.*"));
    // Filter entries count from 1, so 1 is the text entry, which is entries[0] in the Qt list.
    EXPECT_EQ(open.filterIndex, 1);
    EXPECT_EQ(open.defaultExt, QStringLiteral("txt"));
    EXPECT_EQ(open.options, O::HideReadOnly | O::EnableSizing);

    const QStringList entries = qtNameFilters(open.filter);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)")));
    EXPECT_TRUE(entries[1].contains(QStringLiteral("*.html")) && entries[1].contains(QStringLiteral("*.htm")));
    EXPECT_FALSE(entries[1].contains(QStringLiteral("*.txt")));
}

TEST_F(CommonDialogsTest, SaveDialogOffersNoHtmlEntryAndAsksBeforeReplacingAFile)
{
    const O &save = module.saveDialog()->options();
    EXPECT_EQ(save.filter, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|すべてのﾌｧｲﾙ(*.*)|*.*"));
    EXPECT_FALSE(save.filter.contains(QStringLiteral("html")));
    EXPECT_EQ(save.filterIndex, 1);
    EXPECT_EQ(save.defaultExt, QStringLiteral("txt"));
    // Compared as a whole, so an extra flag fails the test just as a missing one does.
    EXPECT_EQ(save.options, O::HideReadOnly | O::PathMustExist | O::FileMustExist | O::NoReadOnlyReturn
                                | O::EnableSizing | O::OverwritePrompt);
}

// The open command sets the directory, runs the dialog and opens what comes
// back; the dialog keeps the chosen name and filter entry for the next use.
TEST_F(CommonDialogsTest, OpenDialogRunsWithItsDirectoryAndKeepsTheLastChoice)
{
    FileDialog *open = module.openDialog();
    open->setInitialDir(QStringLiteral("/data/docs/"));
    // The answer is queued before execute(), which takes it as the user's choice: the HTML file,
    // with entry 2 selected.
    dialogs.chooseOpen(QStringLiteral("/data/docs/page.html"), 2);
    ASSERT_TRUE(open->execute());
    EXPECT_EQ(open->fileName(), QStringLiteral("/data/docs/page.html"));
    EXPECT_EQ(open->filterIndex(), 2);
    ASSERT_EQ(dialogs.openRequests.size(), 1);
    EXPECT_EQ(dialogs.openRequests[0].initialDir, QStringLiteral("/data/docs/"));
    EXPECT_EQ(dialogs.openRequests[0].filter, open->options().filter);
    EXPECT_EQ(dialogs.owners[0], &mainWindow) << "no active window: the module's owner";

    // A later open elsewhere moves the directory; the kept name must not pull the dialog back.
    open->setInitialDir(QStringLiteral("/other/"));
    dialogs.cancelOpen();
    EXPECT_FALSE(open->execute());
    ASSERT_EQ(dialogs.openRequests.size(), 2);
    EXPECT_EQ(dialogs.openRequests[1].initialDir, QStringLiteral("/other/"));
    // Only the last part of the kept path is proposed, next to the new directory. The dialog
    // itself still holds the full path, as the check after the cancel shows.
    EXPECT_EQ(dialogs.openRequests[1].fileName, QStringLiteral("page.html"));
    EXPECT_EQ(dialogs.openRequests[1].filterIndex, 2);
    EXPECT_EQ(open->fileName(), QStringLiteral("/data/docs/page.html")) << "cancel changes nothing";
}

TEST_F(CommonDialogsTest, SaveDialogProposesTheDocumentNameAndReturnsTheChosenPath)
{
    FileDialog *save = module.saveDialog();
    save->setFileName(QStringLiteral("memo.txt"));
    save->setInitialDir(QStringLiteral("/home/u/"));
    // A second owner, passed to execute(), takes the place of the module's own window for that
    // run.
    QWidget settingsOwner;
    dialogs.chooseSave(QStringLiteral("/home/u/new.txt"));
    ASSERT_TRUE(save->execute(&settingsOwner));
    EXPECT_EQ(save->fileName(), QStringLiteral("/home/u/new.txt"));
    ASSERT_EQ(dialogs.saveRequests.size(), 1);
    // The request holds the name proposed before the run, while fileName() already gives the
    // chosen path.
    EXPECT_EQ(dialogs.saveRequests[0].fileName, QStringLiteral("memo.txt"));
    EXPECT_EQ(dialogs.saveRequests[0].initialDir, QStringLiteral("/home/u/"));
    EXPECT_EQ(dialogs.owners[0], &settingsOwner);

    // Without an initial directory the name goes to the dialog as it stands.
    save->setInitialDir(QString());
    save->setFileName(QStringLiteral("/gone/memo.txt"));
    dialogs.cancelSave();
    EXPECT_FALSE(save->execute());
    // With no directory set, the path is not cut to memo.txt as a name next to a directory would
    // be.
    EXPECT_EQ(dialogs.saveRequests[1].fileName, QStringLiteral("/gone/memo.txt"));
    EXPECT_TRUE(dialogs.saveRequests[1].initialDir.isEmpty());
    EXPECT_EQ(save->fileName(), QStringLiteral("/gone/memo.txt"));
}

TEST_F(CommonDialogsTest, FontDialogStartsAtItsDesignFontAndRoundTripsAChoice)
{
    FontDialog *font = module.fontDialog();
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(font->font(), (FontChoice{QStringLiteral("ＭＳ Ｐゴシック"), 9}));

    font->setFont({QStringLiteral("ＭＳ 明朝"), 12});
    dialogs.answerFont({QStringLiteral("ＭＳ ゴシック"), 14});
    ASSERT_TRUE(font->execute());
    EXPECT_EQ(font->font(), (FontChoice{QStringLiteral("ＭＳ ゴシック"), 14}));
    ASSERT_EQ(dialogs.fontRequests.size(), 1);
    // The request carries the 12 point font set just before, neither the 9 point design font nor
    // the 14 point answer.
    EXPECT_EQ(dialogs.fontRequests[0], (FontChoice{QStringLiteral("ＭＳ 明朝"), 12}));

    dialogs.cancelFont();
    EXPECT_FALSE(font->execute());
    EXPECT_EQ(font->font(), (FontChoice{QStringLiteral("ＭＳ ゴシック"), 14})) << "cancel changes nothing";
}
