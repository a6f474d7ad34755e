/*
 * Finds the journals no running instance holds, locks and reads each, and lets planRecovery sort
 * them into those to offer and those to delete. Empty ones are removed before the first question;
 * the rest are asked about in turn until one is accepted. The plan speaks in indices into the list
 * of found edits, which runs parallel to the locked candidates. A lock lasts as long as its
 * candidate, unless the journal is handed to the caller.
 */
#include "app/Recovery.h"

#include "document/FileSystem.h"
#include "platform/MessageBox.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <vector>

namespace {

const QString Caption = QStringLiteral("編集の復元");
const QString LoseQuestion = QStringLiteral("復元しない編集は失われます。よろしいですか？");
const QString ChangedOnDisk = QStringLiteral("別なアプリケーションによってファイルが操作された可能性があります。");

struct Candidate
{
    JournalFile file;
    journal::Contents contents;
};

} // namespace

RecoveryPlan planRecovery(const QList<FoundEdits> &found)
{
    RecoveryPlan plan;
    for (int i = 0; i < found.size(); ++i) {
        // A dead journal that is neither restorable nor empty enters neither list and so stays on
        // disk.
        if (found[i].live)
            continue;
        if (found[i].restorable)
            plan.offer.append(i);
        else if (found[i].empty)
            plan.discard.append(i);
    }
    // Indices are sorted, not entries: times 30 and 10 at indices 0 and 1 give the offer 1, 0.
    // Equal times keep the order in which they were found.
    std::stable_sort(plan.offer.begin(), plan.offer.end(),
                     [&](int a, int b) { return found[a].timeMs < found[b].timeMs; });
    return plan;
}

QString recoveryQuestion(const QString &fileName, qint64 timeMs, bool changedOnDisk)
{
    const QString name = fileName.isEmpty() ? QStringLiteral("新規作成") : QDir::toNativeSeparators(fileName);
    const QString when = QDateTime::fromMSecsSinceEpoch(timeMs).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // Both values go in through one arg() call, so a "%2" inside a file name is not taken for a
    // placeholder.
    QString text = QStringLiteral("前回、保存されずに終了した編集があります。\r\n%1（%2）\r\n").arg(name, when);
    if (changedOnDisk)
        text += ChangedOnDisk + QStringLiteral("\r\n");
    return text + QStringLiteral("復元しますか？");
}

bool changedSinceLoaded(const journal::Identity &identity)
{
    // A document that never had a file has nothing on disk to compare with.
    if (identity.path.isEmpty())
        return false;
    const FileStatus st = fileStatus(decodeFileName(identity.path));
    // A file that has been deleted counts as changed too.
    return !st.exists() || st.size != identity.size || st.modifiedNs != identity.modifiedNs;
}

std::optional<RecoveredEdits> offerRecovery(QWidget *owner, const QString &directory)
{
    // Each dead journal is locked while it is looked at and offered: another
    // instance starting meanwhile sees it as held.
    removeUnfinishedJournals(directory);
    std::vector<Candidate> candidates;
    QList<FoundEdits> found;
    for (const FoundJournal &j : findJournals(directory)) {
        if (j.live)
            continue;
        Candidate c{JournalFile::lockExisting(j.path), {}};
        // Another instance may have taken the journal since the search listed it; it is then
        // passed over.
        if (!c.file.isValid())
            continue;
        c.contents = journal::read(c.file.readAll());
        FoundEdits f;
        f.restorable = c.contents.restorable;
        // No edits on a missing base is not empty, so such a journal is not discarded.
        f.empty = !c.contents.baseMissing && c.contents.edits == 0;
        f.timeMs = c.contents.view.timeMs;
        // Both lists grow together, after every skip; an append to only one would make the plan's
        // indices pick the wrong journal.
        found.append(f);
        candidates.push_back(std::move(c));
    }
    const RecoveryPlan plan = planRecovery(found);
    for (int i : plan.discard)
        candidates[size_t(i)].file.remove();

    for (qsizetype k = 0; k < plan.offer.size(); ++k) {
        Candidate &c = candidates[size_t(plan.offer[k])];
        const QString question = recoveryQuestion(displayFileName(decodeFileName(c.contents.identity.path)),
                                                  c.contents.view.timeMs, changedSinceLoaded(c.contents.identity));
        // Declining the loss returns to the first question, so the loop ends only with a restored
        // or a removed journal.
        for (;;) {
            if (showMessage(owner, question, Caption, MessageIcon::None, MessageButtons::YesNo) == MessageAnswer::Yes) {
                // Moving the file out keeps its lock beyond this function. With three offers and
                // the second accepted, k is 1 and 2 < 3 sets moreLeft.
                RecoveredEdits r{std::move(c.file), std::move(c.contents), k + 1 < plan.offer.size()};
                return r; // the others are unlocked as candidates go
            }
            if (showMessage(owner, LoseQuestion, Caption, MessageIcon::Warning, MessageButtons::YesNo) == MessageAnswer::Yes) {
                c.file.remove();
                break;
            }
        }
    }
    return std::nullopt;
}
