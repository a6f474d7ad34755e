#pragma once

#include "document/DocumentFile.h"

#include <QStringList>

class Document;
class QObject;
class TextEdit;
class Settings;
struct SettingsDialogServices;

// What the compact window asks of the main window, which owns the document,
// the display settings, the history menus and the dialogs. Several names are
// those of the main window's own operations, which implement them.
class CompactHost
{
public:
    virtual ~CompactHost() = default;
    virtual void openWithDialog() = 0;
    virtual void openHistoryItem(QObject *item) = 0;
    // 指定して開き直す: the document's file again, read as the encoding given.
    virtual bool reopenAs(DocumentEncoding encoding) = 0;
    // A save that asks for a name only when the document is untitled.
    virtual bool saveWithoutDiskCheck() = 0;
    virtual void exitProgram() = 0;
    virtual void showModifiedTitle() = 0;

    // The user's preferences.
    virtual Settings &sharedSettings() = 0;
    // The open document, which the strip's editor shows while the compact
    // mode is on (its path, the program's modified mark).
    virtual Document &document() = 0;
    // The compact mode is on: the strip holds the document.
    virtual bool compactActive() const = 0;
    // The caret model (the control's line and column of the caret).
    virtual qint64 caretLine() const = 0;
    virtual qint64 caretColumn() const = 0;
    // The caret model's record of the document's number of lines.
    virtual void setLineCount(qint64 count) = 0;
    // updateCaretStatus(editor): the caret model and the hidden status bar,
    // with the main window's selection-direction state and lastKey.
    virtual void updateCaretStatus(TextEdit *editor) = 0;
    // The history submenus of both windows, from the list given.
    virtual void buildHistoryMenu(const QStringList &list) = 0;
    virtual void buildStripHistoryMenu(const QStringList &list) = 0;
    // Writes the settings file.
    virtual void writeSettingsFile() = 0;
    // The display settings of both editors.
    virtual void applyFonts() = 0;
    virtual void applyDefaultAttributes() = 0;
    virtual void applyTextColors() = 0;
    virtual void applyBackColors() = 0;
    virtual void applySystemColors() = 0;
    virtual void applyImeColors() = 0;
    // The strip's formatting rectangle, one line across its editor's width.
    virtual void applyStripRect(int size) = 0;
    // The font dialog and the title updates the settings dialog works with.
    virtual SettingsDialogServices settingsDialogServices() = 0;

    // The find dialog: whether it shows, showing it as it is, and its
    // "次を検索" step (nothing when there is no dialog).
    virtual bool findDialogShowing() const = 0;
    virtual void showFindDialog() = 0;
    virtual void findNextFromStrip() = 0;

    // Leaves the compact mode: the text goes back into the main window.
    virtual void leaveCompactMode() = 0;
    // The main window's exit command from the strip: the hidden main window
    // is closed (with its save prompt) and, once it has closed, the program ends.
    virtual void quitFromStrip() = 0;
};
