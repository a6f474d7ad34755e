// The switch of the document between the main window and the compact strip.
#include "editor/MainForm.h"

#include "compact/CommandForm.h"
#include "compact/TrayIcon.h"
#include "dialogs/DtMMain.h"
#include "dialogs/FontDialog.h"
#include "editor/DocumentRules.h"
#include "platform/Application.h"
#include "platform/MessageBox.h"
#include "platform/PlatformError.h"
#include "platform/richedit/RichEdit.h"
#include "search/ExcForm.h"
#include "search/FindForm.h"
#include "settings/IniProcServices.h"
#include "settings/TextConfig.h"

#include <QCoreApplication>

void TMainForm::MMModeClick()
{
    LastKey = 0;
    EnterCompactMode();
}

void TMainForm::EnterCompactMode()
{
    // Entering again would put the main editor's older text over the strip's.
    if (Cfg.CompactActive || !CompactWindow)
        return;
    if (FindForm && FindForm->isVisible())
        FindForm->close();
    if (ExcForm && ExcForm->isVisible())
        ExcForm->close();
    const qsizetype s = RTMain->SelStart();
    if (DebugLevel == 0)
        hide();
    Cfg.SetCompactActive(true);
    if (Cfg.WordWrap)
        RTMain->setWordWrap(false);
    CompactWindow->Edt_Comd->setWordWrap(Cfg.CompactWordWrap);
    RTMain->setSelStart(s);
    updateCaretStatus(RTMain);
    CompactWindow->PlaceWindow(quint32(Cfg.CompactPosition));

    // Without a tray the strip still shows the document; only the icon is
    // missing, and it stays wanted: it comes once a tray appears.
    QString iconError;
    try {
        CompactWindow->trayIcon->setVisible(true);
    } catch (const PlatformError &e) {
        iconError = e.message();
    }

    // Shown without taking the keyboard focus; a click on it gives it the focus.
    CompactWindow->setAttribute(Qt::WA_ShowWithoutActivating, true);
    CompactWindow->show();
    CompactWindow->setAttribute(Qt::WA_ShowWithoutActivating, false);
    // The document may be longer than the control's default limit for typing.
    CompactWindow->Edt_Comd->setMaxLength(RTMain->MaxLength());
    CompactWindow->Loading = true;
    CompactWindow->Edt_Comd->Lines().Assign(RTMain->Lines());
    CompactWindow->Loading = false;
    CompactWindow->Edt_Comd->setSelStart(s);
    CompactWindow->Edt_Comd->ScrollCaret();
    // Some window managers take a frameless window's first place wrongly.
    CompactWindow->PlaceWindow(quint32(Cfg.CompactPosition));

    if (!iconError.isEmpty())
        showMessage(CompactWindow, iconError, AppTitle, MessageIcon::Error, MessageButtons::Ok);
}

void TMainForm::LeaveCompactMode()
{
    if (!Cfg.CompactActive || !CompactWindow)
        return;
    CompactWindow->LastKey = 0;
    const qsizetype s = CompactWindow->Edt_Comd->SelStart();
    CompactWindow->StoreGeometry();
    if (FindForm && FindForm->isVisible())
        FindForm->close();
    CompactWindow->hide();
    if (auto *app = Application::instance(); app && app->isMinimized())
        app->restore();
    RTMain->Lines().Assign(CompactWindow->Edt_Comd->Lines());
    const bool modified = Cfg.Modified;
    if (Cfg.WordWrap)
        RTMain->setWordWrap(true);
    ApplyImeColors();
    Cfg.SetModified(modified);
    ShowModifiedTitle();
    show();
    // After a start in the compact mode this is the main window's first
    // appearance: its first activation (the -J: line) comes now, as the
    // window shows, not later when the window system reports it, so that
    // the caret set below is the one that stays.
    if (FirstActivation)
        FormActivate();
    CompactWindow->trayIcon->setVisible(false);
    ApplyWrapRect();
    CompactWindow->StoreGeometry();
    Cfg.SetCompactActive(false);
    RTMain->setSelStart(s);
    CompactWindow->Loading = true;
    CompactWindow->Edt_Comd->Lines().Clear();
    CompactWindow->Loading = false;
    // The caret may lie anywhere in a long document: the view goes to it.
    RTMain->ScrollCaret();
    activateWindow();
    RTMain->setFocus();
}

void TMainForm::quitFromStrip()
{
    MExitClick();
}

IniProcServices TMainForm::settingsDialogServices()
{
    IniProcServices services;
    services.chooseFont = [this](QWidget *owner, FontChoice &font) {
        TFontDialog *d = DataModule->fontDialog();
        d->setFont(font);
        if (!d->execute(owner))
            return false;
        font = d->font();
        return true;
    };
    services.updateTitle = [this] { UpdateTitle(); };
    services.showModifiedTitle = [this] { ShowModifiedTitle(); };
    return services;
}

void TMainForm::showFindDialog()
{
    if (FindForm)
        FindForm->showDialog();
}

void TMainForm::findNextFromStrip()
{
    if (FindForm)
        FindForm->Btn_NextFindClick();
}
