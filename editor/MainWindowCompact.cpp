// The switch of the document between the main window and the compact strip.
#include "editor/MainWindow.h"

#include "compact/CompactStrip.h"
#include "compact/TrayIcon.h"
#include "document/RecoveryJournal.h"
#include "dialogs/CommonDialogs.h"
#include "dialogs/FontDialog.h"
#include "navigation/GoToLineDialog.h"
#include "navigation/MarksDialog.h"
#include "editor/DocumentRules.h"
#include "platform/Application.h"
#include "platform/MenuItem.h"
#include "platform/MessageBox.h"
#include "platform/PlatformError.h"
#include "document/Document.h"
#include "textview/TextEdit.h"
#include "search/ReplaceDialog.h"
#include "search/FindDialog.h"
#include "settings/SettingsDialogServices.h"
#include "settings/Settings.h"

#include <QCoreApplication>

void MainWindow::setCompactModeOffered(bool offered)
{
    menus.compactModeItem->setEnabled(offered);
}

void MainWindow::startCompactMode()
{
    lastKey = 0;
    enterCompactMode();
}

void MainWindow::enterCompactMode()
{
    // Entering again would put the main editor's older text over the strip's.
    if (compactModeOn || !strip)
        return;
    if (findDialog && findDialog->isVisible())
        findDialog->close();
    if (replaceDialog && replaceDialog->isVisible())
        replaceDialog->close();
    const qsizetype s = editor->selStart();
    if (debugLevel == 0) {
        hide();
        // The go-to-line and marks dialogs belong to the main window: they
        // go with it, and come back with it when the mode is left.
        dialogsHiddenWithMainWindow.clear();
        for (QWidget *dialog : {static_cast<QWidget *>(goToLineDialog), static_cast<QWidget *>(marksDialog)}) {
            if (dialog && dialog->isVisible()) {
                dialogsHiddenWithMainWindow.append(dialog);
                dialog->hide();
            }
        }
    }
    compactModeOn = true;
    if (settings.wordWrap)
        editor->setWordWrap(false);
    strip->editor()->setWordWrap(settings.compactWordWrap);
    editor->setSelStart(s);
    updateCaretStatus(editor);
    strip->moveToPlacement(quint32(settings.compactPosition));

    // Without a tray the strip still shows the document; only the icon is
    // missing, and it stays wanted: it comes once a tray appears.
    QString iconError;
    try {
        strip->setTrayIconVisible(true);
    } catch (const PlatformError &e) {
        iconError = e.message();
    }

    // Shown without taking the keyboard focus; a click on it gives it the focus.
    strip->setAttribute(Qt::WA_ShowWithoutActivating, true);
    strip->show();
    strip->setAttribute(Qt::WA_ShowWithoutActivating, false);
    // The document may be longer than the control's default limit for typing.
    strip->editor()->setMaxLength(editor->maxLength());
    // The strip shows the main window's document itself: no text is
    // copied, and the undo history and the modified flag stay with it.
    strip->showDocument(editor->sharedDocument());
    followInJournal(strip->editor());
    journal->recordStripShown(true);
    strip->editor()->setSelStart(s);
    strip->editor()->scrollCaret();
    // Some window managers take a frameless window's first place wrongly.
    strip->moveToPlacement(quint32(settings.compactPosition));

    // The box belongs to the (hidden) main window and so stands in the middle
    // of the screen: a box owned by the strip brings weston 10 down through
    // XWayland.
    if (!iconError.isEmpty() && !trayRefusalReported) {
        trayRefusalReported = true;
        showMessage(this, iconError, AppTitle, MessageIcon::Error, MessageButtons::Ok);
    }
}

void MainWindow::leaveCompactMode()
{
    if (!compactModeOn || !strip)
        return;
    strip->resetLastKey();
    const qsizetype s = strip->editor()->selStart();
    strip->storeGeometry();
    if (findDialog && findDialog->isVisible())
        findDialog->close();
    strip->hide();
    if (auto *app = Application::instance(); app && app->isMinimized())
        app->restore();
    setLineCount(editor->lines().count());
    followInJournal(editor);
    journal->recordStripShown(false);
    const bool modified = document().markedModified();
    if (settings.wordWrap)
        editor->setWordWrap(true);
    applyImeColors();
    document().setMarkedModified(modified);
    showModifiedTitle();
    for (const QPointer<QWidget> &dialog : std::as_const(dialogsHiddenWithMainWindow)) {
        if (!dialog)
            continue;
        // Back where they were, without the focus: the main editor takes it.
        const bool withoutActivating = dialog->testAttribute(Qt::WA_ShowWithoutActivating);
        dialog->setAttribute(Qt::WA_ShowWithoutActivating, true);
        dialog->show();
        dialog->setAttribute(Qt::WA_ShowWithoutActivating, withoutActivating);
    }
    dialogsHiddenWithMainWindow.clear();
    show();
    // After a start in the compact mode this is the main window's first
    // appearance: its first activation (the -J: line) comes now, as the
    // window shows, not later when the window system reports it, so that
    // the caret set below is the one that stays.
    if (firstActivation)
        onActivated();
    strip->setTrayIconVisible(false);
    applyWrapRect();
    strip->storeGeometry();
    compactModeOn = false;
    // The caret model follows the main window's caret again, moved or not.
    const bool caretMoves = editor->selStart() != s || editor->selLength() != 0;
    editor->setSelStart(s);
    if (!caretMoves)
        editorSelectionChanged();
    // The strip lets the document go: an empty one of its own.
    strip->releaseDocument();
    // The caret may lie anywhere in a long document: the view goes to it.
    editor->scrollCaret();
    activateWindow();
    editor->setFocus();
}

void MainWindow::quitFromStrip()
{
    exitProgram();
}

SettingsDialogServices MainWindow::settingsDialogServices()
{
    SettingsDialogServices services;
    services.chooseFont = [this](QWidget *owner, FontChoice &font) {
        FontDialog *d = commonDialogs->fontDialog();
        d->setFont(font);
        if (!d->execute(owner))
            return false;
        font = d->font();
        return true;
    };
    services.updateTitle = [this] { updateTitle(); };
    services.showModifiedTitle = [this] { showModifiedTitle(); };
    return services;
}

void MainWindow::showFindDialog()
{
    if (findDialog)
        findDialog->showDialog();
}

void MainWindow::findNextFromStrip()
{
    if (findDialog)
        findDialog->continueSearch();
}
