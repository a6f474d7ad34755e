/*
 * Holds the text in a store and keeps undo units beside it, announcing each text change through
 * textChanged. Edits go through replace(), which first records what the range held and then
 * changes the store. undo() sends the recorded text back through the same function with recording
 * off, so views learn of an undo as they do of an edit. Undo units hold positions that fit only
 * the text their edit left, so they are undone strictly last first, and setText() drops them all.
 */
#include "document/Document.h"

#include "platform/FreedMemory.h"

#include <algorithm>

Document::Document(QObject *parent) : QObject(parent) {}

Document::~Document() = default;

void Document::setText(QString text, bool onThreads)
{
    // Measured first, since the old size is gone once the store takes the new text.
    const bool bigBefore = store.positions() >= BigEdit;
    store.setText(std::move(text), onThreads);
    if (bigBefore)
        returnFreedMemory(); // the old text's
    isModified = false;
    undoUnits.clear();
    typingOpen = false;
    TextStore::Edit whole;
    whole.wholeText = true;
    whole.oldLines = 0;
    whole.newLines = store.lineCount();
    whole.inserted = store.positions();
    whole.newEnd = store.positions();
    emit textChanged(whole);
}

TextStore::Edit Document::replace(qsizetype from, qsizetype to, const QString &given, EditKind kind, Selection before,
                                  bool record, ReplacedPieces *pieces)
{
    QString raw = given;
    const qsizetype givenFrom = from;
    // May move both ends and extend raw, so it runs before anything is recorded: the unit must
    // describe the range really replaced.
    store.widenToBreaks(from, to, raw);
    if (record) {
        ReplacedPieces kept;
        if (pieces && pieces->fitsStretchOf(given.size())) {
            kept = std::move(*pieces);
            kept.shiftBy(givenFrom - from); // the CR taken in before it
        }
        const QString removed = kept.empty() ? store.textRange(from, to) : QString();
        const qsizetype rawPositions = TextStore::positionsOf(raw);
        // Typing at 10 leaves a unit ending at 11; the next character at 11 joins it, one at 5
        // starts another. The joined unit keeps its first selection.
        const bool merge = kind == EditKind::Typing && typingOpen && !undoUnits.empty()
                           && undoUnits.back().kind == EditKind::Typing
                           && undoUnits.back().pos + undoUnits.back().insertedPositions == from;
        if (merge) {
            undoUnits.back().removed += removed;
            undoUnits.back().insertedPositions += rawPositions;
        } else {
            undoUnits.push_back({from, removed, before, kind, rawPositions, std::move(kept)});
            if (undoUnits.size() > 100)
                undoUnits.erase(undoUnits.begin());
        }
    }
    TextStore::Edit edit = store.replace(from, to, raw);
    isModified = true;
    typingOpen = kind == EditKind::Typing;
    emit textChanged(edit);
    // Old and new sizes add up: 600,000 replaced by 500,000 passes the 1,048,576 limit.
    if (to - from + raw.size() >= BigEdit)
        returnFreedMemory();
    return edit;
}

std::optional<Document::Selection> Document::undo()
{
    if (undoUnits.empty())
        return std::nullopt;
    UndoUnit u = std::move(undoUnits.back());
    undoUnits.pop_back();
    if (!u.pieces.empty()) {
        // Needs the inserted text, so it must precede the replace below.
        u.removed = u.pieces.oldStretch(store.textRange(u.pos, u.pos + u.insertedPositions));
        u.pieces = ReplacedPieces();
    }
    // Unrecorded, so there is no redo; it also sets the modified flag and ends the typing run.
    replace(u.pos, u.pos + u.insertedPositions, u.removed, EditKind::Other, u.before, false);
    const bool big = u.removed.size() >= BigEdit;
    u.removed = QString(); // the store holds its own copy now
    if (big)
        returnFreedMemory();
    return u.before;
}

std::optional<std::pair<qsizetype, qsizetype>> Document::undoSpan() const
{
    if (undoUnits.empty())
        return std::nullopt;
    const UndoUnit &u = undoUnits.back();
    qsizetype from = u.pos, to = u.pos + u.insertedPositions;
    QString raw = u.pieces.empty() ? u.removed : u.pieces.oldStretch(store.textRange(from, to));
    store.widenToBreaks(from, to, raw);
    return std::pair{from, to};
}

void Document::clearUndo()
{
    undoUnits.clear();
    typingOpen = false;
}

QString Document::lineBreak() const
{
    if (store.lineCount() > 1)
        return store.lineBreak(0).toString();
    return QStringLiteral("\r\n");
}

void Document::setStorageBlockUnits(qsizetype units)
{
    // The lines stay what they were: the views' layouts, kept by line, too.
    store.setBlockUnits(units);
}
