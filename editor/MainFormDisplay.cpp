// Fonts, colours, composition colours and the wrap rectangle of both editors,
// and the settings command that changes them.
#include "editor/MainForm.h"

#include "compact/CommandForm.h"
#include "editor/DisplayRules.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/richedit/RichEdit.h"
#include "settings/IniProc.h"
#include "settings/TextConfig.h"

#include <QFontMetrics>

#include <cstdlib>

namespace {

// A settings colour as the control paints it; clDefault is the control's
// own default (the palette's), not whatever colour it shows now.
QColor textPaint(TColor c, const TRichEdit &e)
{
    return paintColor(c, e.palette().color(QPalette::Text));
}

QColor backPaint(TColor c, const TRichEdit &e)
{
    return paintColor(c, e.palette().color(QPalette::Base));
}

// The compact editor's font and colours: the main editor's when the strip
// takes the main font, its own otherwise.
QString compactFontName(const TTextConfig &c) { return c.UseSystemFont ? c.FontName : c.CompactFontName; }
int compactFontSize(const TTextConfig &c) { return c.UseSystemFont ? c.FontSize : c.CompactFontSize; }
TColor compactTextColor(const TTextConfig &c) { return c.UseSystemFont ? c.TextColor : c.CompactTextColor; }
TColor compactBackColor(const TTextConfig &c) { return c.UseSystemFont ? c.BackColor : c.CompactBackColor; }

// The measuring font of the main window: the main editor's face and size at fixed pitch.
QFont measuringFont(const TTextConfig &c)
{
    return makeFont(c.FontName, c.FontSize, true);
}

} // namespace

void TMainForm::ApplyTextColors()
{
    if (!Cfg.UseSystemColor)
        RTMain->setTextColor(textPaint(Cfg.TextColor, *RTMain));
    if (CompactWindow && !Cfg.CompactUseSystemColor)
        CompactWindow->Edt_Comd->setTextColor(textPaint(compactTextColor(Cfg), *CompactWindow->Edt_Comd));
}

void TMainForm::ApplyBackColors()
{
    if (!Cfg.UseSystemColor)
        RTMain->setBackgroundColor(backPaint(Cfg.BackColor, *RTMain));
    if (CompactWindow && !Cfg.CompactUseSystemColor)
        CompactWindow->Edt_Comd->setBackgroundColor(backPaint(compactBackColor(Cfg), *CompactWindow->Edt_Comd));
}

void TMainForm::ApplySystemColors()
{
    if (Cfg.UseSystemColor) {
        RTMain->setBackgroundColor(systemColor(syscolor::Window));
        RTMain->setTextColor(systemColor(syscolor::WindowText));
    }
    if (CompactWindow && Cfg.CompactUseSystemColor) {
        CompactWindow->Edt_Comd->setBackgroundColor(systemColor(syscolor::Window));
        CompactWindow->Edt_Comd->setTextColor(systemColor(syscolor::WindowText));
    }
}

void TMainForm::ApplyImeColors()
{
    auto records = [](TColor t, TColor b, const TRichEdit &e) {
        const QColor text = textPaint(t, e);
        const QColor back = backPaint(b, e);
        TImeColors c;
        c[0] = TImeColor{text, back, TImeColor::Underline};
        c[1] = TImeColor{QColor(0, 0, 0), QColor(0, 255, 255), TImeColor::Protected};
        c[2] = TImeColor{text, back, TImeColor::Underline};
        c[3] = TImeColor{text, back, TImeColor::Bold};
        return c;
    };
    RTMain->setImeColors(records(Cfg.TextColor, Cfg.BackColor, *RTMain));
    if (CompactWindow)
        CompactWindow->Edt_Comd->setImeColors(records(Cfg.CompactTextColor, Cfg.CompactBackColor, *CompactWindow->Edt_Comd));
}

void TMainForm::ApplyFonts()
{
    RTMain->setFont(makeFont(Cfg.FontName, Cfg.FontSize, true));
    if (!CompactWindow)
        return;
    TRichEdit *e = CompactWindow->Edt_Comd;
    const QFont font = makeFont(compactFontName(Cfg), compactFontSize(Cfg), true);
    e->setFont(font);
    // One line plus four fifths, from the font's height as the settings give it.
    CompactWindow->setClientHeight(compactClientHeight(std::abs(fontPixelHeight(font))));
}

void TMainForm::ApplyDefaultAttributes()
{
    RTMain->setDefaultAttributes(makeFont(Cfg.FontName, Cfg.FontSize, true), textPaint(Cfg.TextColor, *RTMain));
    if (!CompactWindow)
        return;
    TRichEdit *e = CompactWindow->Edt_Comd;
    e->setDefaultAttributes(makeFont(compactFontName(Cfg), compactFontSize(Cfg), true), textPaint(compactTextColor(Cfg), *e));
    ApplyCompactRect(compactFontSize(Cfg));
}

void TMainForm::ApplyCompactRect(int)
{
    // The strip's rectangle needs no measuring: one line of its own font.
    if (!CompactWindow)
        return;
    TRichEdit *e = CompactWindow->Edt_Comd;
    e->setRect(compactRect(e->clientWidth(), fontPixelHeight(e->font())));
}

void TMainForm::ApplyWrapRect()
{
    const int w = QFontMetrics(measuringFont(Cfg)).horizontalAdvance(QLatin1Char('H'));
    RTMain->setRect(wrapRect(RTMain->clientWidth(), RTMain->clientHeight(), w, Cfg.WrapColumns, Cfg.WordWrap));
    if (CompactWindow)
        ApplyImeColors();
}

// ---- The settings command ----------------------------------------------------

void TMainForm::IniProfClick()
{
    TitleLocked = true;
    const bool wasModified = Cfg.Modified;
    const qsizetype selStart = RTMain->SelStart();
    // Re-applying the settings must never leave the title locked or change
    // the document's modified state, also when a step fails.
    struct Restore
    {
        TMainForm &form;
        bool modified;
        bool updating = false;
        ~Restore()
        {
            if (updating)
                form.RTMain->Lines().EndUpdate();
            form.Cfg.SetModified(modified);
            form.TitleLocked = false;
            // The dialog set the plain title; a modified document shows so.
            form.ShowModifiedTitle();
        }
    } restore{*this, wasModified};

    {
        TIniProc dialog(Cfg, settingsDialogServices(), this);
        dialog.exec();
    }

    RTMain->Lines().BeginUpdate();
    restore.updating = true;
    BuildHistoryMenu(Cfg.History);
    BuildCompactHistoryMenu(Cfg.History);
    SaveSettings();
    ApplyFonts();
    ApplyDefaultAttributes();
    ApplyTextColors();
    ApplyBackColors();
    ApplySystemColors();
    ApplyImeColors();
    RTMain->setWordWrap(Cfg.WordWrap);
    ApplyWrapRect();
    // The strip takes its new place also while hidden.
    if (CompactWindow)
        CompactWindow->PlaceWindow(quint32(Cfg.CompactPosition));
    RTMain->setSelStart(selStart);
}
