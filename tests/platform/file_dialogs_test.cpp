/*
 * Checks how filter strings and default extensions are converted, then drives the real file and
 * font dialogs from inside. A dialog call blocks in its own event loop, so each test first
 * registers a callback with onNextModal; the callback notes what the dialog shows, fills it in and
 * accepts or rejects it. The options or font passed in carry both the request and the answer, and
 * are compared after the call returns. Where a message box is due, ScriptedMessageBox holds the
 * expected text and the reply. The last test puts FakeDialogs in place of the real dialogs.
 */
#include "platform/FileDialogs.h"
#include "platform/Fonts.h"

#include "support/FakeDialogs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedMessageBox.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Descriptions and masks alternate, parted by '|', and the masks of one entry are parted by ';'. A
// filterIndex counts the entries from 1, so 2 is the HTML entry here.
const QString OpenFilter = QStringLiteral(
    "ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|HTML文章(*.html,*.htm)|*.html;*.htm|すべてのﾌｧｲﾙ(*.*)|*.*");
const QString SaveFilter = QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)|*.txt|すべてのﾌｧｲﾙ(*.*)|*.*");

// Types a name into the dialog's file name field, as the user would.
void typeName(QWidget *dialog, const QString &name)
{
    // Qt's own widget dialog gives its field this object name; a native dialog would have no such
    // child.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // A failed ASSERT leaves only this helper: the calling callback goes on and still closes the
    // dialog, so the test does not hang in it.
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
}

// Makes an empty file at path; a file already there would be emptied. The file is closed when f
// goes out of scope.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(FileDialogFilters, EachEntryBecomesAQtFilterWithItsMasks)
{
    // The description is kept whole, with the masks it already spells out, and the real masks are
    // appended in Qt's form with spaces: "*.html;*.htm" becomes " (*.html *.htm)".
    EXPECT_EQ(qtNameFilters(OpenFilter),
              QStringList({QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt) (*.txt)"),
                           QStringLiteral("HTML文章(*.html,*.htm) (*.html *.htm)"),
                           QStringLiteral("すべてのﾌｧｲﾙ(*.*) (*.*)")}));
    EXPECT_EQ(qtNameFilters(SaveFilter).size(), 2);
    EXPECT_TRUE(qtNameFilters(QString()).isEmpty());
    // Three parts make one pair and a description without a mask; the incomplete last entry is
    // dropped.
    EXPECT_EQ(qtNameFilters(QStringLiteral("odd|*.a|dangling")).size(), 1);
}

TEST(FileDialogFilters, TheDefaultExtensionIsAddedOnlyToANameWithoutOne)
{
    // Only a dot in the last path component counts, so "/d.dir/memo" still gets ".txt". A leading
    // dot counts as well, which leaves ".profile" alone.
    const std::pair<const char *, const char *> cases[] = {
        {"/d/memo", "/d/memo.txt"},
        {"/d/memo.txt", "/d/memo.txt"},
        {"/d/memo.html", "/d/memo.html"},
        {"/d.dir/memo", "/d.dir/memo.txt"},
        {"/d/.profile", "/d/.profile"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(withDefaultExtension(QString::fromUtf8(in), QStringLiteral("txt")), QString::fromUtf8(out)) << in;
    // With no default extension the name stays as it is, without even a trailing dot.
    EXPECT_EQ(withDefaultExtension(QStringLiteral("/d/memo"), QString()), QStringLiteral("/d/memo"));
}

TEST(QtFileDialogs, TheOpenDialogOffersTheFiltersAndReturnsTheChoice)
{
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    touch(page);
    QStringList shownFilters;
    QString selected, suffix, shownDir, objectName;
    // The callback may hold the locals by reference because it runs inside openFile() below, while
    // they are all alive.
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        objectName = dialog->objectName();
        shownFilters = dialog->nameFilters();
        selected = dialog->selectedNameFilter();
        suffix = dialog->defaultSuffix();
        shownDir = dialog->directory().absolutePath();
        // Position 1 in Qt's list, which counts from 0, is the second entry and comes back as
        // filterIndex 2.
        dialog->selectNameFilter(shownFilters.value(1));
        typeName(dialog, page);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // through the base still runs the file dialog's own checks.
        static_cast<QDialog *>(dialog)->accept();
    });
    FileDialogOptions options;
    options.filter = OpenFilter;
    options.defaultExt = QStringLiteral("txt");
    options.initialDir = dir.path();
    options.options = FileDialogOptions::HideReadOnly | FileDialogOptions::EnableSizing;
    ASSERT_TRUE(fileDialogs().openFile(nullptr, options));
    EXPECT_EQ(objectName, QStringLiteral("OpenDialog"));
    EXPECT_EQ(shownFilters.size(), 3);
    EXPECT_EQ(selected, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ(*.txt)")); // the masks are in the description
    EXPECT_EQ(suffix, QStringLiteral("txt"));
    EXPECT_EQ(shownDir, QDir(dir.path()).absolutePath());
    EXPECT_EQ(options.fileName, page);
    EXPECT_EQ(options.filterIndex, 2);
}

TEST(QtFileDialogs, TheDetailColumnsAreAsWideAsWhatTheyShow)
{
    QTemporaryDir dir;
    {
        // The inner scope closes the file, and so writes it out, before the dialog reads the
        // folder. The long name and the six-digit size give the columns something to show.
        QFile f(dir.filePath(QStringLiteral("a document with a long name.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(123456, 'x'));
    }
    QStringList narrow;
    onNextModal([&](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        dialog->setViewMode(QFileDialog::Detail);
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        // The folder is read on a thread of the model's own: the widths
        // are looked at until they fit, or long after the folder is read.
        const auto tooNarrow = [tree] {
            QStringList found;
            // Without this case an unread folder would have nothing too narrow in it, and the wait
            // would end before there was anything to measure.
            if (tree->model()->rowCount(tree->rootIndex()) == 0)
                return QStringList{QStringLiteral("the folder is not read yet")};
            QHeaderView *header = tree->header();
            // Column 0, the name, is not held to this rule.
            for (int column = 1; column < header->count(); ++column) {
                // A column has to fit the wider of its cells and its heading. The cast is there
                // because sizeHintForColumn() is protected in QTreeView and public in
                // QAbstractItemView.
                const int wanted = std::max(static_cast<const QAbstractItemView *>(tree)->sizeHintForColumn(column),
                                            header->sectionSizeHint(column));
                if (header->sectionSize(column) < wanted)
                    found << QStringLiteral("%1: %2 < %3").arg(header->model()->headerData(column, Qt::Horizontal).toString())
                                 .arg(header->sectionSize(column)).arg(wanted);
            }
            return found;
        };
        (void)QTest::qWaitFor([&] { return tooNarrow().isEmpty(); }, 5000);
        // Measured once more after the wait, so that a timeout leaves the offending columns and
        // their widths for the failure message.
        narrow = tooNarrow();
        static_cast<QDialog *>(dialog)->reject();
    });
    FileDialogOptions options;
    options.filter = SaveFilter;
    options.initialDir = dir.path();
    // The callback rejects the dialog, so the result says nothing of interest; only the widths are
    // checked.
    fileDialogs().openFile(nullptr, options);
    EXPECT_TRUE(narrow.isEmpty()) << narrow.join(QStringLiteral(", ")).toStdString();
}

TEST(QtFileDialogs, CancelLeavesTheOptionsAsTheyWere)
{
    onNextModal([](QWidget *modal) { static_cast<QDialog *>(modal)->reject(); });
    FileDialogOptions options;
    options.filter = SaveFilter;
    options.fileName = QStringLiteral("before.txt");
    EXPECT_FALSE(fileDialogs().saveFile(nullptr, options));
    EXPECT_EQ(options.fileName, QStringLiteral("before.txt"));
    // The test never sets the index, so this is the value new options start with: the first entry.
    EXPECT_EQ(options.filterIndex, 1);
}

TEST(QtFileDialogs, TheSaveDialogTakesANewNameEvenWithFileMustExist)
{
    QTemporaryDir dir;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        typeName(dialog, dir.filePath(QStringLiteral("新しい文書")));
        static_cast<QDialog *>(dialog)->accept();
    });
    FileDialogOptions options;
    options.filter = SaveFilter;
    options.defaultExt = QStringLiteral("txt");
    options.initialDir = dir.path();
    // FileMustExist is among the flags on purpose: when saving, it must not turn away a name that
    // is still free.
    options.options = FileDialogOptions::HideReadOnly | FileDialogOptions::PathMustExist
                    | FileDialogOptions::FileMustExist | FileDialogOptions::NoReadOnlyReturn;
    ASSERT_TRUE(fileDialogs().saveFile(nullptr, options));
    // The name was typed without an extension, so defaultExt supplies ".txt".
    EXPECT_EQ(options.fileName, dir.filePath(QStringLiteral("新しい文書.txt")));
    EXPECT_FALSE(QFile::exists(options.fileName)); // choosing writes nothing
}

TEST(QtFileDialogs, ReplacingAnExistingFileIsAskedInTheProgramsOwnWords)
{
    QTemporaryDir dir;
    const QString there = dir.filePath(QStringLiteral("there.txt"));
    {
        QFile f(there);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The question names the full path, breaks its lines with CR LF and ends in a full-width
    // question mark; the loop at the end of the test looks for an ASCII one.
    const QString question = QDir::toNativeSeparators(there) + QStringLiteral(" は既に存在します。\r\n置き換えますか？");
    ScriptedMessageBox boxes;
    // The replies are used in order: No to the first question, which brings the dialog back, then
    // Yes to the second, which lets the same name through.
    boxes.expect(question, MessageAnswer::No).expect(question, MessageAnswer::Yes);
    int shown = 0;
    // A std::function rather than auto, because the callback has to name itself to register again
    // for the second dialog.
    std::function<void(QWidget *)> choose = [&](QWidget *modal) {
        ++shown;
        auto *dialog = static_cast<QFileDialog *>(modal);
        // Registered before accept(), since the second dialog follows from it. The second pass
        // registers nothing, so no callback is left waiting after the test.
        if (shown < 2)
            onNextModal(choose);
        typeName(dialog, there);
        static_cast<QDialog *>(dialog)->accept();
    };
    onNextModal(choose);
    FileDialogOptions options;
    options.filter = SaveFilter;
    options.initialDir = dir.path();
    options.options = FileDialogOptions::OverwritePrompt;
    ASSERT_TRUE(fileDialogs().saveFile(nullptr, options));
    EXPECT_EQ(shown, 2) << "いいえ brings the dialog back";
    EXPECT_EQ(options.fileName, there);
    EXPECT_TRUE(boxes.allAnswered());
    for (const QString &text : boxes.texts())
        EXPECT_FALSE(text.contains(QLatin1Char('?'))) << "an ASCII question mark: " << text.toStdString();
}

TEST(QtFileDialogs, APathThatDoesNotExistIsRefusedAndTheDialogStays)
{
    QTemporaryDir dir;
    ScriptedMessageBox boxes;
    // The message names the missing folder, not the file typed: for "nowhere/a.txt" it is the path
    // of "nowhere".
    boxes.expect(QDir(dir.path()).filePath(QStringLiteral("nowhere"))
                 + QStringLiteral("\r\nパスが存在しません。\r\n正しいパスを指定してください。"));
    int shown = 0;
    onNextModal([&](QWidget *modal) {
        ++shown;
        auto *dialog = static_cast<QFileDialog *>(modal);
        // Of the outer names it uses only shown and dir, which belong to the test and not to the
        // enclosing callback, so it can run after that callback has returned.
        onNextModal([&](QWidget *again) {
            ++shown;
            auto *d = static_cast<QFileDialog *>(again);
            typeName(d, dir.filePath(QStringLiteral("here.txt")));
            static_cast<QDialog *>(d)->accept();
        });
        typeName(dialog, dir.filePath(QStringLiteral("nowhere/a.txt")));
        static_cast<QDialog *>(dialog)->accept();
    });
    FileDialogOptions options;
    options.filter = SaveFilter;
    options.initialDir = dir.path();
    options.options = FileDialogOptions::PathMustExist;
    ASSERT_TRUE(fileDialogs().saveFile(nullptr, options));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(options.fileName, dir.filePath(QStringLiteral("here.txt")));
}

TEST(QtFileDialogs, TheFontDialogGivesNameAndSizeWithoutEffects)
{
    // Without the face Qt would put another in its place, and the names compared below could not
    // be relied on.
    if (!QFontDatabase::families().contains(QStringLiteral("IPAGothic")))
        GTEST_SKIP() << "IPAGothic is not installed";
    bool effectsShown = true;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFontDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // The flag starts as true and is cleared only here, so a dialog that never came up fails
        // the check instead of passing it.
        effectsShown = false;
        const QList<QGroupBox *> groups = dialog->findChildren<QGroupBox *>();
        for (QGroupBox *g : groups) {
            // The effects are recognised as a group box with check boxes in it. isHidden() asks
            // whether the box itself was hidden, whatever the state of its parents.
            if (!g->isHidden() && !g->findChildren<QCheckBox *>().isEmpty())
                effectsShown = true;
        }
        dialog->setCurrentFont(QFont(QStringLiteral("IPAGothic"), 14));
        static_cast<QDialog *>(dialog)->accept();
    });
    FontChoice font{QStringLiteral("IPAMincho"), 10};
    ASSERT_TRUE(fileDialogs().chooseFont(nullptr, font));
    EXPECT_FALSE(effectsShown);
    // Both values differ from the ones passed in, so they can only come from the dialog.
    EXPECT_EQ(font, (FontChoice{QStringLiteral("IPAGothic"), 14}));
}

TEST(QtFileDialogs, ConfirmingTheGivenFontKeepsItsName)
{
    if (!QFontDatabase::families().contains(QStringLiteral("IPAMincho")))
        GTEST_SKIP() << "IPAMincho is not installed";
    // Makes a name that is no installed face resolve to one that is, as happens to a font name
    // brought from another system.
    QFont::insertSubstitution(QStringLiteral("テスト明朝"), QStringLiteral("IPAMincho"));
    QString shownFace;
    onNextModal([&](QWidget *modal) {
        shownFace = static_cast<QFontDialog *>(modal)->currentFont().family();
        static_cast<QDialog *>(modal)->accept();
    });
    FontChoice font{QStringLiteral("テスト明朝"), 12};
    const bool confirmed = fileDialogs().chooseFont(nullptr, font);
    // Substitutions hold for the whole process, so this one is taken back before the ASSERT, which
    // may leave the test early.
    QFont::removeSubstitutions(QStringLiteral("テスト明朝"));
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(shownFace, QStringLiteral("IPAMincho")); // the face that stands in for the name
    EXPECT_EQ(font, (FontChoice{QStringLiteral("テスト明朝"), 12}));
}

TEST(QtFileDialogs, AWindowsNameOpensOnItsFaceAndAListedFaceIsKeptUnderItsLatinName)
{
    // Under a Japanese locale the font lists spell the IPA faces in Japanese
    // ("IPA明朝"); the settings keep the Latin names, which every locale knows.
    installFontSubstitutions();
    if (listedFaceOf(QStringLiteral("IPAMincho")).isEmpty() || listedFaceOf(QStringLiteral("IPAGothic")).isEmpty())
        GTEST_SKIP() << "the IPA faces are not installed";
    // QFontInfo reports the face really matched, in the spelling of the current locale, so the
    // expected names are right under any locale.
    const QString mincho = QFontInfo(QFont(QStringLiteral("IPAMincho"))).family();
    const QString gothic = QFontInfo(QFont(QStringLiteral("IPAGothic"))).family();
    EXPECT_EQ(listedFaceOf(QStringLiteral("ＭＳ 明朝")), mincho);
    EXPECT_EQ(listedFaceOf(QStringLiteral("IPAGothic")), gothic);
    EXPECT_EQ(listedFaceOf(QStringLiteral("no such face")), QString());
    EXPECT_EQ(faceNameForSettings(gothic), QStringLiteral("IPAGothic"));
    // The two lookups treat an unknown face differently: listedFaceOf() gives an empty string,
    // this one hands the name back unchanged.
    EXPECT_EQ(faceNameForSettings(QStringLiteral("no such face")), QStringLiteral("no such face"));

    QFont shown;
    // Starts far below zero, so that the check fails if no sample field is found.
    int sampleRoom = -1000;
    onNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFontDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        shown = dialog->currentFont();
        // Chosen under its listed name, which may be Japanese; the result below must still carry
        // the Latin one.
        dialog->setCurrentFont(QFont(gothic, 14));
        // The sample shows its text whole, at the size chosen.
        QCoreApplication::processEvents();
        for (QGroupBox *g : dialog->findChildren<QGroupBox *>()) {
            // The room left over is the inner height of the field less the line height of its
            // font: a field of 40 with a line of 44 gives -4, a clipped sample.
            if (QLineEdit *sample = g->findChild<QLineEdit *>(); sample && !g->isHidden())
                sampleRoom = sample->contentsRect().height() - QFontMetrics(sample->font()).height();
        }
        static_cast<QDialog *>(modal)->accept();
    });
    FontChoice font{QStringLiteral("ＭＳ 明朝"), 12};
    ASSERT_TRUE(fileDialogs().chooseFont(nullptr, font));
    EXPECT_EQ(shown.family(), mincho) << "ＭＳ 明朝 opens on the face that stands in for it";
    EXPECT_FALSE(shown.bold()) << "in its regular style";
    EXPECT_GE(sampleRoom, 0) << "the sample text is clipped";
    EXPECT_EQ(font, (FontChoice{QStringLiteral("IPAGothic"), 14})) << "not under the listed name " << gothic.toStdString();
}

TEST(FakeDialogs, AnswersFromTheScriptAndRecordsTheRequests)
{
    // Declaring the object is enough: fileDialogs() is called below as in the program, and the
    // script answers.
    FakeDialogs dialogs;
    dialogs.chooseOpen(QStringLiteral("/d/a.htm"), 2);
    dialogs.cancelSave();
    dialogs.answerFont({QStringLiteral("IPAGothic"), 11});
    FileDialogOptions options;
    options.filter = OpenFilter;
    options.initialDir = QStringLiteral("/d/");
    EXPECT_TRUE(fileDialogs().openFile(nullptr, options));
    EXPECT_EQ(options.fileName, QStringLiteral("/d/a.htm"));
    EXPECT_EQ(options.filterIndex, 2);
    EXPECT_FALSE(fileDialogs().saveFile(nullptr, options));
    FontChoice font{QStringLiteral("ＭＳ 明朝"), 9};
    EXPECT_TRUE(fileDialogs().chooseFont(nullptr, font));
    EXPECT_EQ(font, (FontChoice{QStringLiteral("IPAGothic"), 11}));
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(dialogs.openRequests.size(), 1);
    EXPECT_EQ(dialogs.openRequests[0].initialDir, QStringLiteral("/d/"));
    // The request is recorded as it came in, size 9, before the answer put 11 into font.
    EXPECT_EQ(dialogs.fontRequests.value(0), (FontChoice{QStringLiteral("ＭＳ 明朝"), 9}));
    // The one scripted answer for opening is used up, so another call must report a test failure;
    // the macro catches that failure and checks its text.
    EXPECT_NONFATAL_FAILURE(fileDialogs().openFile(nullptr, options), "unexpected open dialog");
}
