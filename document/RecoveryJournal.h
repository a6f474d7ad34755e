#pragma once

#include "document/JournalFiles.h"
#include "document/JournalFormat.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// The recovery journal of the open document: what a crash would take, kept
// in a file of this instance (see JournalFiles.h, JournalFormat.h).
//
// The journal runs from the first edit after the text last equalled its base
// (the file as loaded or saved, or an empty new document) until reset() or
// end(). Its file then holds that base (the file on disk, named by its size
// and checksum, or the whole text) and an edit log. Edits and caret moves
// are only noted where they happen, on the keystroke's path; a timer writes
// them at most delay() ms later, and a thread of the journal's own appends
// them to the file and syncs it, so that a key costs what it cost before
// and typing into a large document writes what was typed, not the document.
class Document;

class RecoveryJournal : public QObject
{
    Q_OBJECT
public:
    // Journals go to directory (journalDirectory(); empty: none are kept).
    explicit RecoveryJournal(const QString &directory, QObject *parent = nullptr);
    // Writes what is pending; the file stays (a journal that did not end
    // is offered at the next start).
    ~RecoveryJournal() override;

    // Follows the document's edits (its textChanged) and reads its text
    // where it must write it whole. The document outlives the journal.
    void follow(Document &document);
    // The text the journal follows, for a journal that must write it whole
    // (a base that cannot be named, a check that found the log out of step
    // with the text): the whole text and its number of positions.
    void setTextSource(std::function<QString()> text, std::function<qint64()> positions);

    // The text now equals its base: identity names the file it was loaded
    // from or saved to (a path-less identity: a new, empty document). A
    // running journal ends (its file is removed).
    void reset(const journal::Identity &identity);
    // The journal ends without a new base (the text is saved, given up, or
    // the program ends cleanly): its file is removed.
    void end();
    // Continues a journal that an instance which died left, read into
    // contents and already shown in the editor: from now on it is this
    // instance's journal.
    void adopt(JournalFile file, const journal::Contents &contents);

    // Positions [from, to) of the text became raw (the text store's replace).
    void recordEdit(qint64 from, qint64 to, const QString &raw);
    // The whole text was put in place by the program: a running journal
    // writes it whole (one that does not run waits for a reset or an edit).
    void recordWholeText();
    void recordSelection(qint64 anchor, qint64 caret);
    void recordStripShown(bool shown);

    // Hands what is pending to the journal's thread now, as the timer does.
    void write();
    // Writes what is pending now and waits until it is on the disk.
    void flush();
    // The program ends without asking (a signal, the display gone): writes
    // what is pending and keeps the journal as it is from then on, so that
    // the next start offers it, whatever the way out does to the document.
    void keepForNextStart();

    bool running() const { return isRunning; }
    // The journal's file, empty while none runs.
    QString filePath() const;
    // Bytes written to journal files so far.
    quint64 bytesWritten() const;
    int delay() const { return timer.interval(); }
    void setDelay(int ms) { timer.setInterval(ms); }
    static constexpr int DefaultDelayMs = 500;
    // A journal grown past twice its text's size (and at least this many
    // bytes) starts again from the whole text.
    void setCompactionBytes(qint64 bytes) { compactionBytes = bytes; }
    static constexpr qint64 DefaultCompactionBytes = qint64(64) << 20;
    // Texts of at least this many positions that equal their file start
    // from the file on disk; smaller ones go into the journal whole.
    void setFileBaseFrom(qint64 positions) { fileBaseFrom = positions; }
    static constexpr qint64 DefaultFileBaseFrom = qint64(1) << 20;

private:
    struct Edit
    {
        qint64 from = 0, to = 0;
        QString raw;
        qint64 end = 0; // where raw ends, for typing that goes on after it
    };
    class Worker;

    void start(qint64 positions);
    void schedule();

    std::unique_ptr<Worker> worker;
    QString directory;
    QTimer timer;
    std::function<QString()> wholeText;
    std::function<qint64()> textPositions;
    QMetaObject::Connection documentLink;

    journal::Identity identity;
    bool isRunning = false;
    bool baseIsFile = false;   // the journal's base is the file on disk
    bool textNeeded = false;   // the next write gives the whole text
    qint64 expectedPositions = 0;
    std::vector<Edit> pending;
    journal::View view;
    bool viewChanged = false;
    bool kept = false;
    QElapsedTimer sinceFileChecked;
    qint64 compactionBytes = DefaultCompactionBytes;
    qint64 fileBaseFrom = DefaultFileBaseFrom;
};
