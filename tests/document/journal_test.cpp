/*
 * Checks that a log of edits gives back the exact text it was written for, at three levels: the
 * record bytes, the files and locks that hold them, and the writer that follows an open document.
 * The format tests build bytes from header() and the record functions, cut or damage them, and
 * hand them to journal::read(). The file tests run in a fresh state folder chosen through
 * XDG_STATE_HOME. The writer tests edit a document, usually call flush() so that pending records
 * reach the disk without waiting for the timer, and read the file back through a second handle.
 */
#include "document/CodePage.h"
#include "document/Document.h"
#include "document/FileSystem.h"
#include "document/JournalFiles.h"
#include "document/JournalFormat.h"
#include "document/RecoveryJournal.h"
#include "document/TextStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Every kind of text the journal must give back: the three breaks (and a
// CR LF that two edits bring together), escapes of undecodable bytes, a
// surrogate pair, NUL, a duplicate-code alias, Japanese text.
const QString EveryKind = QString::fromUtf16(u"あいう\r\n改行LF\n改行CR\rNUL:") + QChar(0) + QStringLiteral(":")
                          + cp932::escapeOf(char(0x81)) + cp932::escapeOf(char(0xFF)) + QString::fromUtf16(u"😀〜end\r");

// The open document as the editors have it.
struct Edited
{
    ::Document doc;
    // Tests use this for edits the journal must record, and call doc.setText() directly to load or
    // clear a text.
    void replace(qsizetype from, qsizetype to, const QString &text)
    {
        doc.replace(from, to, text, ::Document::EditKind::Other, {});
    }
    QString text() const { return doc.text().text(); }
    qint64 positions() const { return doc.text().positions(); }
};

// A default Identity names no file. With Base::Empty it makes replay start from an empty text,
// with nothing to load.
journal::Identity newDocument()
{
    return {};
}

// A journal of records, with the text after each (the state a cut just
// after that record must give back).
struct Sample
{
    QByteArray bytes;
    // Runs in parallel with texts, one entry per record. The header is in bytes but has no entry,
    // so ends[0] already lies behind both the header and the start record.
    QList<qsizetype> ends;  // where each record ends
    QList<QString> texts;   // the text after it (empty before the first edit)
};

// The records get these indexes, which the tests below rely on: 0 start, 1 first edit, 2 view, 3
// second edit, 4 third edit, 5 whole text, 6 last edit. Putting a record in the middle shifts
// them.
Sample sampleJournal()
{
    Sample s;
    TextStore store;
    store.setText(QString());
    // Takes its snapshot from the store as it is now, so an edit must be applied to the store
    // before its record is added.
    auto add = [&](const QByteArray &record) {
        s.bytes += record;
        s.ends.append(s.bytes.size());
        s.texts.append(store.text());
    };
    s.bytes = journal::header();
    add(journal::startRecord(newDocument(), journal::Base::Empty, 0, 0, 1000));
    auto edit = [&](qsizetype from, qsizetype to, const QString &text) {
        QString raw = text;
        // The same three values, as they stand after widening, go to the store and into the
        // record. Were the record given the range as asked for, replay could make a different
        // change than the store did.
        store.widenToBreaks(from, to, raw);
        store.replace(from, to, raw);
        add(journal::editRecord(from, to, raw));
    };
    edit(0, 0, EveryKind);
    add(journal::viewRecord({3, 5, true, 2000}));
    edit(3, 7, QStringLiteral("\n"));
    edit(0, 2, QString());
    add(journal::textRecord(QStringLiteral("whole\r\ntext")));
    store.setText(QStringLiteral("whole\r\ntext"));
    // This record was added before the store changed, so add() noted the old text; the entry is
    // put right here.
    s.texts.last() = store.text();
    edit(5, 5, QStringLiteral("\r"));
    return s;
}

} // namespace

TEST(JournalFormat, GivesBackEveryKindOfTextExactly)
{
    Sample s = sampleJournal();
    const journal::Contents c = journal::read(s.bytes);
    ASSERT_TRUE(c.restorable);
    EXPECT_EQ(c.text, s.texts.last());
    EXPECT_EQ(c.wholeBytes, s.bytes.size());

    // The text alone, each kind of unit in it.
    QByteArray one = journal::header() + journal::startRecord(newDocument(), journal::Base::Empty, 0, 0, 0)
                     + journal::editRecord(0, 0, EveryKind);
    const journal::Contents d = journal::read(one);
    // Compared as UTF-16 units. An undecodable byte is kept as a lone surrogate, which a plain
    // trip through UTF-8 would replace, so such a loss shows up here.
    EXPECT_EQ(d.text, EveryKind);
    EXPECT_EQ(d.text.toUtf8().size(), EveryKind.toUtf8().size());
}

TEST(JournalFormat, AJournalCutAtAnyByteGivesBackTheLastWholeState)
{
    const Sample s = sampleJournal();
    // The upper bound is inclusive: the last round reads the uncut journal.
    for (qsizetype cut = 0; cut <= s.bytes.size(); ++cut) {
        const journal::Contents c = journal::read(QByteArrayView(s.bytes).first(cut));
        // The index of the last record that fits wholly inside the cut. The ends ascend, so the
        // last match wins; -1 means the cut fell in the header or the start record.
        qsizetype whole = -1;
        for (qsizetype i = 0; i < s.ends.size(); ++i)
            if (s.ends[i] <= cut)
                whole = i;
        if (whole < 0) {
            EXPECT_FALSE(c.started) << "cut at " << cut;
            EXPECT_FALSE(c.restorable) << "cut at " << cut;
            continue;
        }
        EXPECT_TRUE(c.started) << "cut at " << cut;
        EXPECT_EQ(c.wholeBytes, s.ends[whole]) << "cut at " << cut;
        // Index 0 is the start record alone: the journal has started, but no edit has been made
        // that would be worth restoring. From the first edit on it is restorable.
        EXPECT_EQ(c.restorable, whole >= 1) << "cut at " << cut;
        EXPECT_EQ(c.text, s.texts[whole]) << "cut at " << cut;
    }
}

TEST(JournalFormat, ARecordWithAWrongChecksumEndsTheJournalBeforeIt)
{
    const Sample s = sampleJournal();
    // Each byte of the second edit (its length, kind, payload or checksum).
    const qsizetype from = s.ends[2], to = s.ends[3];
    for (qsizetype at = from; at < to; ++at) {
        QByteArray bytes = s.bytes;
        // Flipping one bit guarantees a different byte whatever its value, and the fresh copy in
        // each round keeps the damage to a single byte.
        bytes[at] = char(bytes[at] ^ 0x20);
        const journal::Contents c = journal::read(bytes);
        EXPECT_EQ(c.text, s.texts[2]) << "byte " << at;
        EXPECT_EQ(c.wholeBytes, s.ends[2]) << "byte " << at;
    }
    // An edit that does not fit the text is no whole state either.
    QByteArray bad = s.bytes.first(s.ends[1]) + journal::editRecord(0, 1 << 20, QString());
    // This record is built properly, but its range ends at 1048576, far beyond the sample text.
    // The reader has to check the range against the text it has replayed so far, not just the
    // checksum.
    EXPECT_EQ(journal::read(bad).wholeBytes, s.ends[1]);
    EXPECT_FALSE(journal::read(QByteArray("not a journal")).started);
}

TEST(JournalFormat, AFileBaseIsUsedOnlyWhileTheFileIsTheOneLoaded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    const QByteArray original = cp932::encode(QString::fromUtf16(u"一行目\r\n二行目")) + char(0x80);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
    f.close();
    // Size and modification time are read after the file is closed, so they describe what is
    // really on disk. The start record below adds the checksum and length of the same bytes.
    journal::Identity id{encodeFileName(path), DocumentEncoding::Cp932, original.size(), fileStatus(path).modifiedNs};
    const QByteArray bytes = journal::header()
                             + journal::startRecord(id, journal::Base::File, journal::crc32(original), original.size(), 0)
                             + journal::editRecord(0, 0, QStringLiteral("X"));
    const journal::Contents c = journal::read(bytes);
    ASSERT_TRUE(c.restorable);
    EXPECT_EQ(c.identity, id);
    // The edit is replayed on the decoded file, so the expected text runs the same bytes through
    // decodeDocument().
    EXPECT_EQ(c.text, QStringLiteral("X") + decodeDocument(original).text);

    // Opening with WriteOnly truncates. The file goes from 15 bytes (two lines of three two-byte
    // characters, CR LF and one more byte) to 11, so it no longer matches the recorded base, and
    // the edit alone can't give the text.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("other bytes");
    f.close();
    const journal::Contents changed = journal::read(bytes);
    EXPECT_FALSE(changed.restorable);
    EXPECT_TRUE(changed.baseMissing);
    // A whole text after it makes the journal whole again.
    const journal::Contents resynced = journal::read(bytes + journal::textRecord(QStringLiteral("T")));
    EXPECT_TRUE(resynced.restorable);
    EXPECT_EQ(resynced.text, QStringLiteral("T"));
}

class JournalFilesTest : public testing::Test
{
protected:
    QTemporaryDir state;
    // Read while the fixture is being built, which is before SetUp() points the variable at the
    // temporary folder. TearDown() puts both values back so that later tests in the process don't
    // inherit them.
    QByteArray savedState = qgetenv("XDG_STATE_HOME");
    QByteArray savedHome = qgetenv("HOME");
    void SetUp() override { qputenv("XDG_STATE_HOME", QFile::encodeName(state.path())); }
    void TearDown() override
    {
        qputenv("XDG_STATE_HOME", savedState);
        qputenv("HOME", savedHome);
    }
    // Uses lstat, so a link reports its own mode and not its target's. The mask drops the file
    // type. If the call fails, the zeroed struct gives mode 0, which matches none of the modes
    // expected here.
    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        ::lstat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }
};

TEST_F(JournalFilesTest, JournalsLiveInThePrivateStateFolder)
{
    const QString dir = journalDirectory();
    EXPECT_EQ(dir, state.path() + QStringLiteral("/hedit"));
    EXPECT_EQ(modeOf(dir), mode_t(0700));
    JournalFile f = JournalFile::create(dir);
    ASSERT_TRUE(f.isValid());
    EXPECT_TRUE(f.path().startsWith(dir + u'/'));
    EXPECT_TRUE(f.path().endsWith(QStringLiteral(".journal")));
    EXPECT_EQ(modeOf(f.path()), mode_t(0600));

    // A folder made earlier with a looser mode is made private.
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    EXPECT_EQ(journalDirectory(), dir);
    EXPECT_EQ(modeOf(dir), mode_t(0700));

    // Without XDG_STATE_HOME: under the home folder.
    qunsetenv("XDG_STATE_HOME");
    qputenv("HOME", QFile::encodeName(state.path()));
    EXPECT_EQ(journalDirectory(), state.path() + QStringLiteral("/.local/state/hedit"));
    EXPECT_EQ(modeOf(state.path() + QStringLiteral("/.local/state/hedit")), mode_t(0700));

    // A folder others may write to, or a link, is not used.
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path() + QStringLiteral("/open")));
    // The mode is set in a separate step because mkpath() is subject to the umask, which would
    // normally take away the write bits this case needs.
    QDir().mkpath(state.path() + QStringLiteral("/open/hedit"));
    ::chmod(QFile::encodeName(state.path() + QStringLiteral("/open/hedit")).constData(), 0777);
    // Unlike the 0755 folder above, which is tightened and used, a folder with mode 0777 is
    // refused: others could already have put something in it.
    EXPECT_TRUE(journalDirectory().isEmpty());
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path() + QStringLiteral("/link")));
    QDir().mkpath(state.path() + QStringLiteral("/link"));
    // The target is the folder accepted a few lines up, private and with mode 0700, so being a
    // link is the one reason left to refuse it. Only the parent is created first, since the link
    // itself has to take the name hedit.
    QFile::link(state.path() + QStringLiteral("/.local/state/hedit"), state.path() + QStringLiteral("/link/hedit"));
    EXPECT_TRUE(journalDirectory().isEmpty());
}

TEST_F(JournalFilesTest, AJournalHeldByARunningInstanceIsLiveAndCannotBeTaken)
{
    const QString dir = journalDirectory();
    JournalFile mine = JournalFile::create(dir);
    ASSERT_TRUE(mine.isValid());
    QList<FoundJournal> found = findJournals(dir);
    ASSERT_EQ(found.size(), 1);
    EXPECT_TRUE(found[0].live);
    // The lock must also conflict between two handles in the same process, which is what lets a
    // single test play both instances.
    EXPECT_FALSE(JournalFile::lockExisting(mine.path()).isValid());

    const QString path = mine.path();
    mine.close(); // as the kernel does for a process that dies
    found = findJournals(dir);
    ASSERT_EQ(found.size(), 1);
    EXPECT_FALSE(found[0].live);
    JournalFile taken = JournalFile::lockExisting(path);
    EXPECT_TRUE(taken.isValid());
    // Being live follows from the lock alone: the same file was free a moment ago and is live
    // again once taken.
    EXPECT_TRUE(findJournals(dir)[0].live);
    taken.remove();
    EXPECT_TRUE(findJournals(dir).isEmpty());
}

TEST_F(JournalFilesTest, HalfMadeJournalsOfDeadProcessesAreRemoved)
{
    const QString dir = journalDirectory();
    const QString old = dir + QStringLiteral("/1-a.journal.new");
    // Both names end in .new and both files are empty, so age is what decides between them.
    const QString recent = dir + QStringLiteral("/2-b.new");
    for (const QString &p : {old, recent}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Two minutes back, while the other file is only just made; the age limit has to lie
        // between the two. The file is opened again with ReadWrite because setFileTime() needs an
        // open file.
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    }
    removeUnfinishedJournals(dir);
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(recent)) << "one being made now is left alone";
}

class RecoveryJournalTest : public JournalFilesTest
{
protected:
    // Reads through its own handle while the writer may still hold the journal, so the lock must
    // not keep readers out. If the file can't be opened, the empty bytes give contents that are
    // neither started nor restorable.
    static journal::Contents readBack(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return journal::read(f.readAll());
    }
    // The tests declare the document before the journal, so that it is destroyed after the journal
    // that follows it.
    static void follow(RecoveryJournal &j, Edited &e) { j.follow(e.doc); }
};

TEST_F(RecoveryJournalTest, RandomEditsOfANewDocumentComeBackExactly)
{
    Edited doc;
    RecoveryJournal j(journalDirectory());
    follow(j, doc);
    j.reset(newDocument());
    // Following a document and naming it creates no journal yet; that waits for the first change.
    EXPECT_FALSE(j.running());
    const QStringList pieces{QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("a"),
                             QString::fromUtf16(u"字"), QString(cp932::escapeOf(char(0x82))), QString::fromUtf16(u"😀"),
                             QString()};
    // The fixed seed repeats the same sequence in every run, so a failure can be reproduced.
    QRandomGenerator rng(29);
    for (int i = 0; i < 400; ++i) {
        const qsizetype n = doc.positions();
        // bounded() excludes its limit, so n + 1 lets the edit start at the very end of the text,
        // and also works while the text is still empty.
        qsizetype from = rng.bounded(int(n + 1));
        qsizetype to = std::min<qsizetype>(n, from + rng.bounded(3));
        if (i % 3 == 0) // typing at the caret
            to = from;
        // Two pieces are joined so that breaks form and split at the seams, for example "\r"
        // beside "\n". Two empty pieces make a pure deletion.
        doc.replace(from, to, pieces[rng.bounded(int(pieces.size()))] + pieces[rng.bounded(int(pieces.size()))]);
        // Writes after edits 0, 50 and so on up to 350, so records arrive in batches; the last 49
        // edits wait for the flush after the loop.
        if (i % 50 == 0)
            j.flush();
    }
    // The anchor comes first and the caret second, as the expectations below show.
    j.recordSelection(2, 4);
    j.recordStripShown(true);
    j.flush();
    ASSERT_TRUE(j.running());
    const journal::Contents c = readBack(j.filePath());
    ASSERT_TRUE(c.restorable);
    EXPECT_EQ(c.text, doc.text());
    EXPECT_EQ(c.view.caret, 4);
    EXPECT_EQ(c.view.anchor, 2);
    EXPECT_TRUE(c.view.stripShown);
}

TEST_F(RecoveryJournalTest, EditsAreWrittenByTheTimerNotWhereTheyHappen)
{
    Edited doc;
    RecoveryJournal j(journalDirectory());
    follow(j, doc);
    j.setDelay(50);
    doc.replace(0, 0, QStringLiteral("a"));
    doc.replace(1, 1, QStringLiteral("b"));
    EXPECT_EQ(j.bytesWritten(), 0u); // nothing on the keystroke's path but the note
    // Runs the event loop so that the timer can fire. The earlier conditions keep readBack() from
    // being called before there is a file to read.
    QTRY_VERIFY(j.bytesWritten() > 0 && !j.filePath().isEmpty() && readBack(j.filePath()).text == QStringLiteral("ab"));
}

TEST_F(RecoveryJournalTest, TypingIntoALargeLoadedFileWritesWhatWasTyped)
{
    QTemporaryDir docs;
    const QString path = docs.filePath(QStringLiteral("big.txt"));
    QByteArray bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += "a line of a large document, number " + QByteArray::number(i) + "\r\n";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    Edited doc;
    // The text is loaded before the journal follows the document, so loading isn't taken for an
    // edit.
    doc.doc.setText(decodeDocument(bytes).text);
    RecoveryJournal j(journalDirectory());
    follow(j, doc);
    j.reset({encodeFileName(path), DocumentEncoding::Cp932, bytes.size(), fileStatus(path).modifiedNs});
    for (int i = 0; i < 1000; ++i) {
        doc.replace(100 + i, 100 + i, QStringLiteral("x"));
        j.recordSelection(101 + i, 101 + i);
        if (i % 20 == 19)
            j.flush(); // a write about every 20 keys, as a fast typist's
    }
    j.flush();
    // The file has 1,668,890 bytes, so the limit is 166,889 for 1000 keys and 50 writes. A journal
    // that held the whole text even once would exceed it; it must refer to the file as its base.
    EXPECT_LT(j.bytesWritten(), quint64(bytes.size()) / 10);
    const journal::Contents c = readBack(j.filePath());
    ASSERT_TRUE(c.restorable);
    EXPECT_EQ(c.text, doc.text());

    // Another program writes the file: the next write gives the text whole,
    // and the journal no longer needs the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("replaced");
    f.close();
    doc.replace(0, 0, QStringLiteral("y"));
    j.flush();
    const journal::Contents after = readBack(j.filePath());
    ASSERT_TRUE(after.restorable);
    EXPECT_EQ(after.text, doc.text());
}

TEST_F(RecoveryJournalTest, ALogOutOfStepWithTheTextIsReplacedByTheWholeText)
{
    TextStore store;
    RecoveryJournal j(journalDirectory());
    // The writer gets the text and its length in positions separately, so it can ask for the
    // length without building the whole text.
    j.setTextSource([&] { return store.text(); }, [&] { return qint64(store.positions()); });
    store.replace(0, 0, u"abc");
    j.recordEdit(0, 0, QStringLiteral("abc"));
    j.flush();
    store.replace(0, 0, u"zz"); // a change the journal was not told of
    // The store now holds six positions, while the log knows of "abc" and one insertion at 5.
    // Replayed as logged, that insertion would lie beyond the three positions of the text.
    store.replace(5, 5, u"!");
    j.recordEdit(5, 5, QStringLiteral("!"));
    j.flush();
    EXPECT_EQ(readBack(j.filePath()).text, QStringLiteral("zzabc!"));
}

TEST_F(RecoveryJournalTest, TheJournalEndsOnResetAndEndAndStaysWhenTheWriterGoes)
{
    Edited doc;
    const QString dir = journalDirectory();
    QString path;
    {
        RecoveryJournal j(dir);
        follow(j, doc);
        doc.replace(0, 0, QStringLiteral("a"));
        j.flush();
        path = j.filePath();
        EXPECT_TRUE(QFile::exists(path));
        j.reset(newDocument()); // a new document: empty again
        // The reset comes first, so clearing the document belongs to the new, unnamed one and
        // isn't logged as an edit of the old text. After the flush no file is left.
        doc.doc.setText(QString());
        j.flush();
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(j.running());
        doc.replace(0, 0, QStringLiteral("b"));
        j.flush();
        // Asked for again, because the old journal was removed and this edit started another.
        path = j.filePath();
        EXPECT_TRUE(QFile::exists(path));
    }
    // Gone without ending (a signal, a crash): the journal stays, free.
    QList<FoundJournal> found = findJournals(dir);
    ASSERT_EQ(found.size(), 1);
    EXPECT_FALSE(found[0].live);
    EXPECT_EQ(readBack(path).text, QStringLiteral("b"));

    // Taken over by the next instance, which goes on writing to it.
    JournalFile file = JournalFile::lockExisting(path);
    ASSERT_TRUE(file.isValid());
    journal::Contents c = journal::read(file.readAll());
    Edited restored;
    // The restored text is put in before the new writer follows the document, since the journal
    // already holds it.
    restored.doc.setText(c.text);
    RecoveryJournal next(dir);
    follow(next, restored);
    // Moving the file hands over its lock as well, so there is no moment at which another instance
    // could take the journal. The contents tell the writer what has been recorded so far.
    next.adopt(std::move(file), c);
    restored.replace(1, 1, QStringLiteral("c"));
    next.flush();
    EXPECT_EQ(next.filePath(), path);
    EXPECT_EQ(readBack(path).text, QStringLiteral("bc"));
    next.end();
    next.flush();
    EXPECT_TRUE(findJournals(dir).isEmpty());
}

TEST_F(RecoveryJournalTest, AGrownLogStartsAgainFromTheWholeTextInTheSameFile)
{
    Edited doc;
    RecoveryJournal j(journalDirectory());
    follow(j, doc);
    j.setCompactionBytes(4096);
    doc.replace(0, 0, QStringLiteral("short text"));
    j.flush();
    const QString path = j.filePath();
    qint64 largest = 0;
    // Each round logs 52 characters, about 10,400 in all, so the log passes its 4096-byte limit
    // more than once. Reading back in every round also covers the state just after a restart.
    for (int i = 0; i < 200; ++i) {
        // A replacement of the whole text, again and again.
        doc.replace(0, doc.positions(), QString(50, QChar(u'a' + i % 26)) + QStringLiteral("\r\n"));
        j.flush();
        largest = std::max(largest, QFileInfo(path).size());
        ASSERT_EQ(readBack(path).text, doc.text()) << i;
    }
    EXPECT_EQ(j.filePath(), path);
    EXPECT_LT(largest, 4096 + 1024) << "the file never grows far past the limit";
    EXPECT_EQ(findJournals(journalDirectory()).size(), 1);
    // The lock has to survive each restart of the log; otherwise another instance could take the
    // journal while it is in use.
    EXPECT_TRUE(findJournals(journalDirectory())[0].live);
}

TEST_F(RecoveryJournalTest, ASmallFilesEditsOutliveTheFileItself)
{
    QTemporaryDir docs;
    const QString path = docs.filePath(QStringLiteral("small.txt"));
    const QByteArray bytes = cp932::encode(QString::fromUtf16(u"小さな文書\r\n"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    Edited doc;
    doc.doc.setText(decodeDocument(bytes).text);
    QString journalPath;
    {
        RecoveryJournal j(journalDirectory());
        follow(j, doc);
        j.reset({encodeFileName(path), DocumentEncoding::Cp932, bytes.size(), fileStatus(path).modifiedNs});
        doc.replace(0, 0, QStringLiteral("new "));
        j.flush();
        journalPath = j.filePath();
        // The document is only 12 bytes long, so its whole text fits in the journal at little
        // cost. The large file above must instead be referred to.
        EXPECT_LT(j.bytesWritten(), 1024u);
    }
    // The program died, then the file went.
    ASSERT_TRUE(QFile::remove(path));
    const journal::Contents c = readBack(journalPath);
    // With the file gone, this can hold only if the journal carries the base text itself.
    ASSERT_TRUE(c.restorable);
    EXPECT_EQ(c.text, QString::fromUtf16(u"new 小さな文書\r\n"));
    EXPECT_EQ(c.identity.path, encodeFileName(path)) << "still named, to be saved there again";
}
