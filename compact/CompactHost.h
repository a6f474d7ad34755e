#pragma once

#include <QStringList>

class QObject;
class TRichEdit;
class TTextConfig;
struct IniProcServices;

// What the compact window asks of the main window, which owns the document,
// the display settings, the history menus and the dialogs. Several names are
// those of the main window's own operations, which implement them.
class CompactHost
{
public:
    virtual ~CompactHost() = default;
    virtual void OpenWithDialog() = 0;
    virtual void HistoryItemClick(QObject *item) = 0;
    // A save that asks for a name only when the document is untitled.
    virtual bool saveWithoutDiskCheck() = 0;
    virtual void MExitClick() = 0;
    virtual void ShowModifiedTitle() = 0;

    // The settings and the shared document state.
    virtual TTextConfig &textConfig() = 0;
    // UpdateCaretStatus(editor): CaretLine, CaretColumn and the hidden status
    // bar, with the main window's selection-direction state and LastKey.
    virtual void updateCaretStatus(TRichEdit *editor) = 0;
    // The history submenus of both windows, from the list given.
    virtual void BuildHistoryMenu(const QStringList &list) = 0;
    virtual void BuildCompactHistoryMenu(const QStringList &list) = 0;
    // Writes the settings file.
    virtual void SaveSettings() = 0;
    // The display settings of both editors.
    virtual void ApplyFonts() = 0;
    virtual void ApplyDefaultAttributes() = 0;
    virtual void ApplyTextColors() = 0;
    virtual void ApplyBackColors() = 0;
    virtual void ApplySystemColors() = 0;
    virtual void ApplyImeColors() = 0;
    // The strip's formatting rectangle, one line across its editor's width.
    virtual void ApplyCompactRect(int size) = 0;
    // The font dialog and the title updates the settings dialog works with.
    virtual IniProcServices settingsDialogServices() = 0;

    // The find dialog: whether it shows, showing it as it is, and its
    // "次を検索" step (nothing when there is no dialog).
    virtual bool findDialogShowing() const = 0;
    virtual void showFindDialog() = 0;
    virtual void findNextFromStrip() = 0;

    // Leaves the compact mode: the text goes back into the main window.
    virtual void LeaveCompactMode() = 0;
    // The main window's exit command from the strip: the hidden main window
    // is closed (with its save prompt) and, once it has closed, the program ends.
    virtual void quitFromStrip() = 0;
};
