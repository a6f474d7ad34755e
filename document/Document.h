#pragma once

#include "document/DocumentFile.h"
#include "document/ReplacedPieces.h"
#include "document/TextStore.h"

#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// The open document, without any widget: its text, the undo history, the
// modified flags and what it is as a file (path, encoding, size and
// modification time when last opened or saved). Views (TextEdit) attach to it and show it, each with its
// own layout, selection and scrolling; every change, through whichever
// view, reaches all of them through textChanged.
class Document : public QObject
{
    Q_OBJECT

public:
    explicit Document(QObject *parent = nullptr);
    ~Document() override;

    const TextStore &text() const { return store; }

    // What undoing one unit gives back: the selection before the edit.
    struct Selection
    {
        qsizetype anchor = 0, caret = 0;
    };
    // A run of typed characters is one unit; anything else is a unit of
    // its own.
    enum class EditKind { Typing, Other };

    // Replaces everything; clears the modified flag and the undo history.
    // A large text is cut into lines on several threads where onThreads
    // says so.
    void setText(QString text, bool onThreads = false);
    // Replaces positions [from, to) with text; a break the edit joins
    // becomes part of it (TextStore::widenToBreaks), so that the undo unit
    // gives back exactly the text before. With record, one undo unit that gives back
    // the text before and `before` as the selection (a typed character
    // joins the open typing run); pieces, when given, say what of the range
    // the new text replaces (see ReplacedPieces), and the unit keeps those
    // alone. Sets the modified flag; fires textChanged.
    TextStore::Edit replace(qsizetype from, qsizetype to, const QString &text, EditKind kind, Selection before,
                            bool record = true, ReplacedPieces *pieces = nullptr);
    // Ends the open typing run: the next typed character starts a unit.
    void closeTypingRun() { typingOpen = false; }

    // Set by every change of the text; cleared by setText and
    // setModified(false) only.
    bool modified() const { return isModified; }
    void setModified(bool modified) { isModified = modified; }

    bool canUndo() const { return !undoUnits.empty(); }
    // The positions [from, to) of the text as it is that the next undo
    // replaces (widened as its replacement will be); none when there is
    // nothing to undo. For telling a screen reader what the undo removes.
    std::optional<std::pair<qsizetype, qsizetype>> undoSpan() const;
    // Undoes the last unit; the selection to restore, none when there was
    // nothing to undo.
    std::optional<Selection> undo();
    void clearUndo();

    // The break a typed or pasted line break takes: the document's own
    // kind, that of its first break; CR LF while the text has none.
    QString lineBreak() const;

    // The program's own modified mark, which the title shows as （更新） and
    // the save prompt, the file menu and the exit go by. Unlike modified()
    // it is not set by every change: the windows set it by their key and
    // change rules (editing/KeyRules) and clear it after an open or a save.
    // setText leaves it alone.
    bool markedModified() const { return isMarkedModified; }
    void setMarkedModified(bool marked) { isMarkedModified = marked; }

    // ---- The file ----------------------------------------------------------
    // The file's full path, directory and name; empty for a new document.
    // A path that ends in the separator names no file either.
    QString path() const { return filePath; }
    void setPath(const QString &path) { filePath = path; }
    // The name after the path's last separator; empty while untitled.
    QString fileName() const { return filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1); }
    // How the text is written back, and the file's size in bytes and
    // modification time (nanoseconds) when it was last opened or saved, to
    // tell a change by another program.
    DocumentEncoding encoding() const { return fileEncoding; }
    void setEncoding(DocumentEncoding encoding) { fileEncoding = encoding; }
    qint64 fileSize() const { return sizeOnDisk; }
    qint64 modifiedNs() const { return modifiedOnDisk; }
    void setFileState(qint64 size, qint64 modifiedNs)
    {
        sizeOnDisk = size;
        modifiedOnDisk = modifiedNs;
    }

    // Size of the text's storage blocks in UTF-16 units (default 65,536).
    void setStorageBlockUnits(qsizetype units);

    // An edit this large gives the memory of what it replaced back.
    static constexpr qsizetype BigEdit = qsizetype(1) << 20;

signals:
    // After every change of the text (also setText: edit.wholeText). Views
    // update their layouts and selections here; connected directly.
    void textChanged(const TextStore::Edit &edit);

private:
    // What undoing an edit needs: the text it removed and how many
    // positions its new text took (the new text itself is in the document).
    // An edit of many pieces keeps the old pieces instead of the text it
    // removed; that text is put together from the document again.
    struct UndoUnit
    {
        qsizetype pos;
        QString removed;
        Selection before;
        EditKind kind;
        qsizetype insertedPositions;
        ReplacedPieces pieces;
    };

    TextStore store;
    std::vector<UndoUnit> undoUnits;
    bool typingOpen = false;
    bool isModified = false;
    bool isMarkedModified = false;
    QString filePath;
    DocumentEncoding fileEncoding = DocumentEncoding::Cp932;
    qint64 sizeOnDisk = 0;
    qint64 modifiedOnDisk = 0;
};
