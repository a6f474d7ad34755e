#include "document/RecoveryJournal.h"

#include "document/Document.h"
#include "document/FileSystem.h"
#include "document/TextStore.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Runs the journal's file work, one job after another, on a thread of its
// own: making the file, appending to it, removing it.
class RecoveryJournal::Worker
{
public:
    using Job = std::function<void(Worker &)>;

    Worker() : thread([this] { run(); }) {}
    ~Worker()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        thread.join();
    }

    void post(Job job)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_all();
    }
    // Until every job posted so far has run.
    void waitIdle()
    {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return jobs.empty() && !busy; });
    }

    bool append(const QByteArray &bytes)
    {
        if (!file.isValid())
            return false;
        const bool ok = file.append(bytes);
        if (ok) {
            written += bytes.size();
            fileBytes += bytes.size();
        }
        return ok;
    }

    JournalFile file;
    std::atomic<quint64> written{0};
    std::atomic<qint64> fileBytes{0}; // the size of the file
    std::atomic<bool> textWanted{false}; // the file lacks a base: the next write gives the text
    QString path; // the file's, for the owner; guarded by mutex
    std::mutex mutex;

private:
    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) {
                if (stopping)
                    return;
                continue;
            }
            Job job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            lock.unlock();
            job(*this);
            lock.lock();
            path = file.isValid() ? file.path() : QString();
            busy = false;
            if (jobs.empty())
                idle.notify_all();
        }
    }

    std::condition_variable wake, idle;
    std::deque<Job> jobs;
    bool busy = false;
    bool stopping = false;
    std::thread thread;
};

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The file still is what was loaded (or saved): size and time agree.
bool fileMatches(const journal::Identity &identity)
{
    const FileStatus st = fileStatus(decodeFileName(identity.path));
    return st.exists() && st.isRegular() && st.size == identity.size && st.modifiedNs == identity.modifiedNs;
}

// The journals of the process. The display's connection lost, Qt ends the
// process with exit() from the event loop's thread: what is pending is
// written on the way out.
std::vector<RecoveryJournal *> &liveJournals()
{
    static std::vector<RecoveryJournal *> journals;
    return journals;
}

void keepLiveJournals()
{
    for (RecoveryJournal *j : liveJournals())
        j->keepForNextStart();
}

} // namespace

RecoveryJournal::RecoveryJournal(const QString &directory, QObject *parent)
    : QObject(parent), worker(std::make_unique<Worker>()), directory(directory)
{
    // The list first: made before the exit handler is registered, it goes
    // only after the handler has run.
    liveJournals().push_back(this);
    static const bool registered = std::atexit(keepLiveJournals) == 0;
    Q_UNUSED(registered);
    timer.setSingleShot(true);
    timer.setInterval(DefaultDelayMs);
    connect(&timer, &QTimer::timeout, this, &RecoveryJournal::write);
}

RecoveryJournal::~RecoveryJournal()
{
    std::erase(liveJournals(), this);
    flush();
    worker.reset(); // the file closes and stays
}

void RecoveryJournal::follow(Document &document)
{
    disconnect(documentLink);
    setTextSource([&document] { return document.text().text(); },
                  [&document] { return qint64(document.text().positions()); });
    documentLink = connect(&document, &Document::textChanged, this, [this, &document](const TextStore::Edit &edit) {
        if (edit.wholeText)
            recordWholeText();
        else
            recordEdit(edit.from, edit.from + edit.removed, document.text().textRange(edit.from, edit.from + edit.inserted));
    }, Qt::DirectConnection);
}

void RecoveryJournal::setTextSource(std::function<QString()> text, std::function<qint64()> positions)
{
    wholeText = std::move(text);
    textPositions = std::move(positions);
}

void RecoveryJournal::reset(const journal::Identity &newIdentity)
{
    end();
    identity = newIdentity;
}

void RecoveryJournal::end()
{
    if (kept)
        return;
    timer.stop();
    pending.clear();
    viewChanged = false;
    textNeeded = false;
    if (isRunning) {
        isRunning = false;
        worker->post([](Worker &w) {
            w.file.remove();
            w.textWanted = false;
        });
    }
}

void RecoveryJournal::adopt(JournalFile file, const journal::Contents &contents)
{
    if (kept)
        return;
    end();
    identity = contents.identity;
    view = contents.view;
    isRunning = true;
    // The dead instance's base may be the file on disk: checked at every
    // write like a base of this instance's own.
    baseIsFile = !identity.path.isEmpty();
    expectedPositions = TextStore::positionsOf(contents.text);
    auto shared = std::make_shared<JournalFile>(std::move(file));
    const qsizetype whole = contents.wholeBytes;
    worker->post([shared, whole](Worker &w) {
        w.file = std::move(*shared);
        w.file.truncate(whole);
        w.fileBytes = whole;
    });
}

void RecoveryJournal::start(qint64 positions)
{
    isRunning = true;
    textNeeded = false;
    pending.clear();
    const bool hasFile = !identity.path.isEmpty();
    // A file changed since it was loaded is no base: the text goes in whole.
    // So does a small text, at little cost: nothing done to its file later
    // (a change, a move, a removal) can then take the edits.
    baseIsFile = hasFile && positions >= fileBaseFrom && fileMatches(identity);
    if (hasFile && !baseIsFile)
        textNeeded = true;
    const journal::Identity id = identity;
    const bool fromFile = baseIsFile;
    const QString dir = directory;
    const qint64 time = nowMs();
    QPointer<RecoveryJournal> self(this);
    worker->post([id, fromFile, hasFile, dir, time, self](Worker &w) {
        w.file = JournalFile::create(dir);
        w.fileBytes = 0;
        if (!w.file.isValid())
            return;
        journal::Base base = hasFile ? journal::Base::Unknown : journal::Base::Empty;
        quint32 crc = 0;
        qint64 size = 0;
        if (fromFile) {
            // Read here, off the keystroke's path; the file must be the one
            // loaded before and after (else the text goes in whole).
            const std::optional<QByteArray> bytes = journal::readBaseFile(id.path);
            if (bytes && fileMatches(id)) {
                base = journal::Base::File;
                crc = journal::crc32(*bytes);
                size = bytes->size();
            }
        }
        if (!w.append(journal::header() + journal::startRecord(id, base, crc, size, time))) {
            w.file.remove();
            return;
        }
        if (base == journal::Base::Unknown && fromFile) {
            w.textWanted = true;
            QMetaObject::invokeMethod(self, [self] {
                if (self && self->isRunning)
                    self->schedule();
            }, Qt::QueuedConnection);
        }
    });
}

void RecoveryJournal::recordEdit(qint64 from, qint64 to, const QString &raw)
{
    if (kept)
        return;
    if (!isRunning) {
        if (directory.isEmpty())
            return;
        expectedPositions = textPositions ? textPositions() : 0;
        start(expectedPositions);
        if (textNeeded) {
            schedule();
            return; // the whole text stands for this edit
        }
    } else {
        expectedPositions += TextStore::positionsOf(raw) - (to - from);
    }
    // Typing goes on where the last insertion ended: one record for the run.
    if (!pending.empty() && from == to && pending.back().end == from && !raw.startsWith(u'\n')
        && !pending.back().raw.endsWith(u'\r')) {
        Edit &last = pending.back();
        last.raw += raw;
        last.end += TextStore::positionsOf(raw);
    } else {
        pending.push_back({from, to, raw, from + TextStore::positionsOf(raw)});
    }
    schedule();
}

void RecoveryJournal::recordWholeText()
{
    if (kept)
        return;
    if (!isRunning)
        return;
    textNeeded = true;
    pending.clear();
    schedule();
}

void RecoveryJournal::recordSelection(qint64 anchor, qint64 caret)
{
    if (kept)
        return;
    if (view.anchor == anchor && view.caret == caret)
        return;
    view.anchor = anchor;
    view.caret = caret;
    viewChanged = true;
    if (isRunning)
        schedule();
}

void RecoveryJournal::recordStripShown(bool shown)
{
    if (kept)
        return;
    if (view.stripShown == shown)
        return;
    view.stripShown = shown;
    viewChanged = true;
    if (isRunning)
        schedule();
}

void RecoveryJournal::schedule()
{
    if (!timer.isActive())
        timer.start();
}

void RecoveryJournal::write()
{
    timer.stop();
    if (!isRunning)
        return;
    // The log must describe the text: a text of another length, a base file
    // changed on disk or one the file lacks, and the text goes in whole.
    if (textPositions && textPositions() != expectedPositions)
        textNeeded = true;
    // A look at the file costs a system call: once a second is enough.
    if (baseIsFile && (!sinceFileChecked.isValid() || sinceFileChecked.hasExpired(1000))) {
        sinceFileChecked.start();
        if (!fileMatches(identity))
            textNeeded = true;
    }
    if (worker->textWanted.exchange(false))
        textNeeded = true;

    // A log grown far past its text: the journal starts again from the text.
    const bool compact = wholeText && worker->fileBytes > std::max(compactionBytes, 4 * expectedPositions);
    QByteArray bytes;
    if ((textNeeded || compact) && wholeText) {
        const QString text = wholeText();
        if (compact)
            bytes = journal::header() + journal::startRecord(identity, journal::Base::Unknown, 0, 0, nowMs());
        bytes += journal::textRecord(text);
        expectedPositions = TextStore::positionsOf(text);
        baseIsFile = false;
        textNeeded = false;
    } else {
        for (const Edit &e : pending)
            bytes += journal::editRecord(e.from, e.to, e.raw);
    }
    pending.clear();
    journal::View v = view;
    v.timeMs = nowMs();
    bytes += journal::viewRecord(v);
    viewChanged = false;
    if (compact) {
        worker->post([bytes = std::move(bytes)](Worker &w) {
            if (w.file.replaceWith(bytes)) {
                w.written += bytes.size();
                w.fileBytes = bytes.size();
            } else if (w.file.isValid()) {
                w.textWanted = true; // the old file goes on; the text is given there
            }
        });
        return;
    }
    worker->post([bytes = std::move(bytes)](Worker &w) {
        // What the file holds may lack this: the next write gives the text.
        if (!w.append(bytes) && w.file.isValid())
            w.textWanted = true;
    });
}

void RecoveryJournal::flush()
{
    if (isRunning && (timer.isActive() || !pending.empty() || viewChanged || textNeeded)) {
        sinceFileChecked.invalidate(); // a flush always looks at the file
        write();
    }
    worker->waitIdle();
}

void RecoveryJournal::keepForNextStart()
{
    if (kept)
        return;
    flush();
    kept = true;
    timer.stop();
}

QString RecoveryJournal::filePath() const
{
    std::lock_guard lock(worker->mutex);
    return worker->path;
}

quint64 RecoveryJournal::bytesWritten() const
{
    return worker->written;
}
