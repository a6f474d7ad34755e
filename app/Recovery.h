#pragma once

#include "document/JournalFiles.h"
#include "document/JournalFormat.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// The start's offer of the edits an instance that died left unsaved.

// A journal found at the start, as the decision sees it.
struct FoundEdits
{
    bool live = false;       // a running instance holds it
    bool restorable = false; // it gives back a text that was changed
    bool empty = false;      // it holds nothing to give back (no edit)
    qint64 timeMs = 0;       // its last write
};

// What the start does with each journal found, in the order it offers them.
struct RecoveryPlan
{
    QList<int> offer;   // restorable journals of dead instances, oldest first
    QList<int> discard; // dead ones with nothing in them: removed unasked
};
// Journals that running instances hold are left alone, and so are dead ones
// that cannot be rebuilt (their base file changed): nothing is removed that
// might still be needed.
RecoveryPlan planRecovery(const QList<FoundEdits> &found);

// The question for one journal: the file (or 新規作成), the time of its
// last write, and whether the file changed on disk since it was loaded.
QString recoveryQuestion(const QString &fileName, qint64 timeMs, bool changedOnDisk);
// The file changed since the journal's identity was taken (size or time).
bool changedSinceLoaded(const journal::Identity &identity);

// A journal the user chose to restore, locked by this instance.
struct RecoveredEdits
{
    JournalFile file;
    journal::Contents contents;
    bool moreLeft = false; // other journals wait to be offered
};
// Offers the journals of dead instances in directory one after another
// (「編集の復元」, はい/いいえ): いいえ asks once more whether the edits may be
// lost and then removes the journal; はい ends the offers and gives that
// journal back. Nothing when there was none or every one was declined.
std::optional<RecoveredEdits> offerRecovery(QWidget *owner, const QString &directory);
