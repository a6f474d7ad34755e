/*
 * Follows unsaved edits from the journal of an instance that died back into a document: which
 * journals are offered, how the question reads, what each answer does, and how the started program
 * goes on from there. An open JournalFile counts as a running instance's and a closed one as a
 * dead one's, so the tests choose by the object's lifetime. Answers to message boxes are queued
 * before the call that asks. Tests with a main window flush its journal before they look at the
 * directory, since they read the files and not the object.
 */
#include "app/Recovery.h"
#include "app/Startup.h"

#include "compact/CompactStrip.h"
#include "document/CodePage.h"
#include "document/FileSystem.h"
#include "document/JournalFiles.h"
#include "document/JournalFormat.h"
#include "document/RecoveryJournal.h"
#include "editor/DocumentRules.h"
#include "settings/Settings.h"
#include "support/FakeNotifyShell.h"
#include "support/FakeShell.h"
#include "support/MainWindowSetupForTests.h"
#include "support/ScriptedMessageBox.h"
#include "textview/TextEdit.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString LoseQuestion = QStringLiteral("復元しない編集は失われます。よろしいですか？");

// Uses recoveryQuestion itself, so the tests below check which question comes up; its wording is
// pinned by the literals in the RecoveryQuestion test.
QString question(const QString &name, qint64 timeMs, bool changed = false)
{
    return recoveryQuestion(name, timeMs, changed);
}

} // namespace

TEST(RecoveryPlan, OffersTheDeadInstancesJournalsOldestFirst)
{
    struct Case
    {
        const char *name;
        QList<FoundEdits> found;
        QList<int> offer;
        QList<int> discard;
    };
    // The values are, in order: held by a running instance, can be restored, has nothing in it,
    // and the time. baseGone is false in the middle two, so it is neither offered nor thrown away.
    const FoundEdits live{true, true, false, 10};
    const FoundEdits deadOld{false, true, false, 10};
    const FoundEdits deadNew{false, true, false, 20};
    const FoundEdits deadEmpty{false, false, true, 5};
    const FoundEdits baseGone{false, false, false, 5};
    // offer and discard hold positions in found, not entries. With times 20, 10 (running) and 10
    // the plan is {2, 0}: the running one drops out and the older of the rest comes first.
    const Case cases[] = {
        {"no journal", {}, {}, {}},
        {"a running instance's", {live}, {}, {}},
        {"a dead one's", {deadOld}, {0}, {}},
        {"several, oldest first", {deadNew, live, deadOld}, {2, 0}, {}},
        {"one with nothing in it goes unasked", {deadEmpty, deadNew}, {1}, {0}},
        {"one whose file changed stays", {baseGone}, {}, {}},
    };
    for (const Case &c : cases) {
        const RecoveryPlan plan = planRecovery(c.found);
        EXPECT_EQ(plan.offer, c.offer) << c.name;
        EXPECT_EQ(plan.discard, c.discard) << c.name;
    }
}

TEST(RecoveryQuestion, NamesTheFileOrANewDocumentAndTheTime)
{
    const qint64 t = QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)).toMSecsSinceEpoch();
    EXPECT_EQ(recoveryQuestion(QString(), t, false),
              QStringLiteral("前回、保存されずに終了した編集があります。\r\n新規作成（2027/01/02 03:04:05）\r\n復元しますか？"));
    EXPECT_EQ(recoveryQuestion(QStringLiteral("/home/u/メモ.txt"), t, true),
              QStringLiteral("前回、保存されずに終了した編集があります。\r\n/home/u/メモ.txt（2027/01/02 03:04:05）\r\n"
                             "別なアプリケーションによってファイルが操作された可能性があります。\r\n復元しますか？"));
}

class RecoveryTest : public testing::Test
{
protected:
    // dir comes first: journals is built from its path, and members are destroyed in reverse
    // order, so the directory outlasts the rest.
    QTemporaryDir dir;
    QString journals = dir.filePath(QStringLiteral("state"));
    ScriptedMessageBox boxes;
    FakeShell shells;

    void SetUp() override { QDir().mkpath(journals); }

    // A journal that an instance which died left: a new document with text
    // typed into it, written at timeMs.
    QString deadJournal(const QString &text, qint64 timeMs, const journal::Identity &id = {},
                        journal::Base base = journal::Base::Empty, const QByteArray &file = {})
    {
        JournalFile f = JournalFile::create(journals);
        EXPECT_TRUE(f.isValid());
        // The checksum and length describe the text the edit is laid on, nothing for a new
        // document. The view record says anchor 1, caret 2 and strip not shown, which later tests
        // look for.
        f.append(journal::header() + journal::startRecord(id, base, journal::crc32(file), file.size(), timeMs)
                 + journal::editRecord(0, 0, text) + journal::viewRecord({1, 2, false, timeMs}));
        return f.path(); // closed: as the kernel does for a process that dies
    }
    QStringList files() const { return QDir(journals).entryList({QStringLiteral("*.journal")}, QDir::Files); }
    std::optional<RecoveredEdits> offer() { return offerRecovery(nullptr, journals); }
};

TEST_F(RecoveryTest, NothingIsAskedWithoutAJournalOrForALiveOne)
{
    EXPECT_FALSE(offer());
    JournalFile live = JournalFile::create(journals);
    live.append(journal::header() + journal::startRecord({}, journal::Base::Empty, 0, 0, 0) + journal::editRecord(0, 0, QStringLiteral("x")));
    EXPECT_FALSE(offer());
    EXPECT_TRUE(boxes.asked().isEmpty());
    EXPECT_EQ(files().size(), 1);
}

TEST_F(RecoveryTest, YesGivesTheEditsBackAndKeepsTheJournalLocked)
{
    const QString path = deadJournal(QStringLiteral("typed\r\ntext"), 1000);
    boxes.expect(question(QString(), 1000), MessageAnswer::Yes);
    std::optional<RecoveredEdits> r = offer();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->contents.text, QStringLiteral("typed\r\ntext"));
    EXPECT_EQ(r->contents.view.caret, 2);
    EXPECT_FALSE(r->moreLeft);
    EXPECT_EQ(r->file.path(), path);
    // r holds the journal open, so a search by another instance would see it as live and leave it
    // alone.
    EXPECT_TRUE(findJournals(journals).value(0).live);
    ASSERT_EQ(boxes.asked().size(), 1);
    EXPECT_EQ(boxes.asked()[0].caption, QStringLiteral("編集の復元"));
    EXPECT_EQ(boxes.asked()[0].buttons, MessageButtons::YesNo);
}

TEST_F(RecoveryTest, NoAsksOnceMoreBeforeTheEditsAreLost)
{
    deadJournal(QStringLiteral("a"), 1000);
    // いいえ, then いいえ to the loss: asked again; いいえ and はい: removed.
    boxes.expect(question(QString(), 1000), MessageAnswer::No)
        .expect(LoseQuestion, MessageAnswer::No)
        .expect(question(QString(), 1000), MessageAnswer::No)
        .expect(LoseQuestion, MessageAnswer::Yes);
    EXPECT_FALSE(offer());
    // A journal removed at the first いいえ would leave the directory empty as well, so the test also
    // checks that all four answers were used.
    EXPECT_TRUE(boxes.allAnswered());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(RecoveryTest, SeveralJournalsAreOfferedOneAfterAnother)
{
    // Created out of order, so that the order of creation cannot pass for the order of time.
    deadJournal(QStringLiteral("newer"), 3000);
    deadJournal(QStringLiteral("older"), 1000);
    deadJournal(QStringLiteral("middle"), 2000);
    boxes.expect(question(QString(), 1000), MessageAnswer::No)
        .expect(LoseQuestion, MessageAnswer::Yes)
        .expect(question(QString(), 2000), MessageAnswer::Yes);
    std::optional<RecoveredEdits> r = offer();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->contents.text, QStringLiteral("middle"));
    // はい ends the round, so "newer" is not asked about; it is what moreLeft reports. Two files
    // remain, this one and the one r holds.
    EXPECT_TRUE(r->moreLeft);
    EXPECT_EQ(files().size(), 2);
    // Closes the journal without removing it, so it counts as a dead instance's again and comes
    // before "newer", 2000 against 3000.
    r.reset();
    // The one left is offered by the next start.
    boxes.expect(question(QString(), 2000), MessageAnswer::Yes);
    r = offer();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->contents.text, QStringLiteral("middle"));
}

TEST_F(RecoveryTest, AFileChangedOnDiskIsSaidInTheQuestion)
{
    const QString doc = dir.filePath(QStringLiteral("doc.txt"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("on disk");
    f.close();
    // The size of 7 and the checksum fit the file; only the time is off by one nanosecond. That
    // brings the extra sentence into the question, while the edit can still be laid on the
    // contents, giving "typed on disk".
    const journal::Identity id{encodeFileName(doc), DocumentEncoding::Cp932, 7, fileStatus(doc).modifiedNs - 1};
    deadJournal(QStringLiteral("typed "), 1000, id, journal::Base::File, "on disk");
    boxes.expect(question(doc, 1000, true), MessageAnswer::Yes);
    std::optional<RecoveredEdits> r = offer();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->contents.text, QStringLiteral("typed on disk"));
}

class RestoreTest : public RecoveryTest
{
protected:
    Settings config;
    FakeNotifyShell tray;
    // Read while the fixture is built, before SetUp changes the variable. The environment belongs
    // to the whole process, so TearDown has to put the value back for later tests.
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    void SetUp() override
    {
        RecoveryTest::SetUp();
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", savedRuntime); }
    MainWindowSetup setup(const QStringList &arguments = {}) const
    {
        MainWindowSetup s = mainWindowSetupIn(dir, arguments);
        s.journalDirectory = journals;
        return s;
    }
    static QByteArray contentsOf(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

TEST_F(RestoreTest, TheRestoredDocumentIsModifiedNamedAndUnsavedUntilTheUserSaves)
{
    const QString doc = dir.filePath(QStringLiteral("doc.txt"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    const QByteArray original = cp932::encode(QString::fromUtf16(u"元の行\r\n"));
    // Both files hold the same bytes, so the path check below is what shows which one the edits
    // went to.
    for (const QString &p : {doc, other}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    const journal::Identity id{encodeFileName(doc), DocumentEncoding::Cp932, original.size(), fileStatus(doc).modifiedNs};
    deadJournal(QString::fromUtf16(u"追加"), 1000, id, journal::Base::File, original);

    boxes.expect(question(doc, 1000), MessageAnswer::Yes);
    // The document the command line names is not opened in its place.
    StartedProgram program = startProgram(config, setup({other}));
    MainWindow &w = *program.mainWindow;
    const QString expected = QString::fromUtf16(u"追加元の行\r\n");
    EXPECT_EQ(w.mainEditor()->text(), expected);
    EXPECT_EQ(w.document().path(), doc);
    EXPECT_TRUE(w.document().markedModified());
    EXPECT_TRUE(w.windowTitle().contains(ModifiedMarker)) << qPrintable(w.windowTitle());
    EXPECT_EQ(contentsOf(doc), original) << "nothing is written before the user saves";
    QCoreApplication::processEvents();
    EXPECT_EQ(w.mainEditor()->caretPosition(), 2);
    EXPECT_EQ(w.mainEditor()->anchorPosition(), 1);

    // Typing goes on into the same journal; 上書き保存 writes it all and ends it.
    w.mainEditor()->setSelStart(w.mainEditor()->textLength());
    QTest::keyClicks(w.mainEditor(), QStringLiteral("z"));
    w.recoveryJournal()->flush();
    ASSERT_EQ(files().size(), 1);
    EXPECT_TRUE(w.save());
    EXPECT_EQ(contentsOf(doc), cp932::encode(expected + QStringLiteral("z")));
    w.recoveryJournal()->flush();
    EXPECT_TRUE(files().isEmpty());
    finishProgram(program, config);
}

TEST_F(RestoreTest, TheJournalFollowsBothEditorsAndEndsWithTheUsersNo)
{
    StartedProgram program = startProgram(config, setup());
    MainWindow &w = *program.mainWindow;
    QTest::keyClicks(w.mainEditor(), QStringLiteral("main "));
    RecoveryJournal *j = w.recoveryJournal();
    j->flush();
    ASSERT_EQ(files().size(), 1);
    const QString path = j->filePath();
    auto readBack = [&] {
        j->flush();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return journal::read(f.readAll());
    };
    EXPECT_EQ(readBack().text, QStringLiteral("main "));

    w.enterCompactMode();
    TextEdit *strip = w.compactStrip()->editor();
    // The strip starts with the text "main "; typing at its end gives "main strip", 10 characters,
    // hence caret 10.
    strip->setSelStart(strip->textLength());
    QTest::keyClicks(strip, QStringLiteral("strip"));
    journal::Contents c = readBack();
    EXPECT_EQ(c.text, QStringLiteral("main strip"));
    EXPECT_TRUE(c.view.stripShown);
    EXPECT_EQ(c.view.caret, 10);
    EXPECT_EQ(j->bytesWritten() < 1000, true) << "the copy into the strip is not written again";

    w.leaveCompactMode();
    QTest::keyClicks(w.mainEditor(), QStringLiteral("!"));
    c = readBack();
    // Compared with the editor and not a literal, so the check holds wherever the "!" lands.
    EXPECT_EQ(c.text, w.mainEditor()->text());
    EXPECT_FALSE(c.view.stripShown);

    // いいえ to the save question at the close: the edits are given up.
    boxes.expect(QStringLiteral("内容が変更されています。セーブを行いますか？"), MessageAnswer::No);
    w.close();
    j->flush();
    EXPECT_TRUE(files().isEmpty());
    finishProgram(program, config);
}

TEST_F(RestoreTest, ALogoutAsksAsACloseDoesOrKeepsTheJournalWhenItMayNotAsk)
{
    const QString prompt = QStringLiteral("内容が変更されています。セーブを行いますか？");
    StartedProgram program = startProgram(config, setup());
    MainWindow &w = *program.mainWindow;
    QTest::keyClicks(w.mainEditor(), QStringLiteral("typed"));
    w.recoveryJournal()->flush();
    ASSERT_EQ(files().size(), 1);

    // The second argument says whether a question may be asked, the result whether the logout may
    // go on.
    boxes.expect(prompt, MessageAnswer::Cancel);
    EXPECT_FALSE(answerLogout(w, true)) << "cancelled: the session stays";
    w.recoveryJournal()->flush();
    EXPECT_EQ(files().size(), 1);

    // Not allowed to ask: nothing is asked and the journal waits for the next start.
    EXPECT_TRUE(answerLogout(w, false));
    EXPECT_TRUE(boxes.allAnswered());
    w.recoveryJournal()->end(); // kept: the end of the way out changes nothing
    w.recoveryJournal()->flush();
    EXPECT_EQ(files().size(), 1);
    finishProgram(program, config);
    EXPECT_EQ(files().size(), 1);
    // The file is there but nobody holds it, which is how the next start tells it from a running
    // instance's.
    EXPECT_FALSE(findJournals(journals).value(0).live);
}

TEST_F(RestoreTest, ALogoutWhoseQuestionIsAnsweredNoEndsTheJournal)
{
    StartedProgram program = startProgram(config, setup());
    MainWindow &w = *program.mainWindow;
    QTest::keyClicks(w.mainEditor(), QStringLiteral("typed"));
    w.recoveryJournal()->flush();
    ASSERT_EQ(files().size(), 1);
    // An answered いいえ gives the edits up, as at a close; in the test before, where nobody could be
    // asked, they were kept.
    boxes.expect(QStringLiteral("内容が変更されています。セーブを行いますか？"), MessageAnswer::No);
    EXPECT_TRUE(answerLogout(w, true));
    w.recoveryJournal()->flush();
    EXPECT_TRUE(files().isEmpty());
    finishProgram(program, config);
}

TEST_F(RestoreTest, TheEncodingAndTheStripComeBackToo)
{
    const QString doc = dir.filePath(QStringLiteral("utf8.txt"));
    // Neither é nor € exists in CP932, so the saved bytes come out right only if UTF-8 was carried
    // over. The size recorded is in bytes, 3 for these two characters.
    const QByteArray original = QStringLiteral("é\n").toUtf8();
    {
        QFile f(doc);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    const journal::Identity id{encodeFileName(doc), DocumentEncoding::Utf8, original.size(), fileStatus(doc).modifiedNs};
    {
        // Written out here because deadJournal fixes the view: this one needs the strip shown and
        // the caret at 1. The braces close the file, so it counts as a dead instance's.
        JournalFile f = JournalFile::create(journals);
        f.append(journal::header() + journal::startRecord(id, journal::Base::File, journal::crc32(original), original.size(), 1000)
                 + journal::editRecord(0, 0, QString::fromUtf16(u"€")) + journal::viewRecord({1, 1, true, 1000}));
    }
    boxes.expect(question(doc, 1000), MessageAnswer::Yes);
    StartedProgram program = startProgram(config, setup());
    MainWindow &w = *program.mainWindow;
    EXPECT_EQ(w.documentEncoding(), DocumentEncoding::Utf8);
    EXPECT_TRUE(w.compactActive());
    // The strip takes the document, so the main window is not to be shown.
    EXPECT_FALSE(program.showMainWindow);
    EXPECT_EQ(w.compactStrip()->editor()->text(), QString::fromUtf16(u"€é\n"));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.compactStrip()->editor()->caretPosition(), 1);
    EXPECT_TRUE(w.saveWithoutDiskCheck());
    EXPECT_EQ(contentsOf(doc), QString::fromUtf16(u"€é\n").toUtf8()) << "saved as UTF-8, without a question";
    finishProgram(program, config);
}
