// Fonts, colours, composition colours and the wrap rectangle of both editors.
#include "editor/MainForm.h"

#include "compact/CommandForm.h"
#include "editor/DisplayRules.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "platform/richedit/RichEdit.h"
#include "settings/TextConfig.h"

#include <QFontMetrics>

namespace {

QColor paint(TColor c, const QColor &controlDefault)
{
    return paintColor(c, controlDefault);
}

} // namespace

// The compact editor's font and colours: the main editor's when the strip
// takes the main font, its own otherwise.
static QString compactFontName(const TTextConfig &c) { return c.UseSystemFont ? c.FontName : c.CompactFontName; }
static int compactFontSize(const TTextConfig &c) { return c.UseSystemFont ? c.FontSize : c.CompactFontSize; }
static TColor compactTextColor(const TTextConfig &c) { return c.UseSystemFont ? c.TextColor : c.CompactTextColor; }
static TColor compactBackColor(const TTextConfig &c) { return c.UseSystemFont ? c.BackColor : c.CompactBackColor; }

void TMainForm::ApplyTextColors()
{
    if (!Cfg.UseSystemColor)
        RTMain->setTextColor(paint(Cfg.TextColor, RTMain->textColor()));
    if (CompactWindow && !Cfg.CompactUseSystemColor)
        CompactWindow->Edt_Comd->setTextColor(paint(compactTextColor(Cfg), CompactWindow->Edt_Comd->textColor()));
}

void TMainForm::ApplyBackColors()
{
    if (!Cfg.UseSystemColor)
        RTMain->setBackgroundColor(paint(Cfg.BackColor, RTMain->backgroundColor()));
    if (CompactWindow && !Cfg.CompactUseSystemColor)
        CompactWindow->Edt_Comd->setBackgroundColor(paint(compactBackColor(Cfg), CompactWindow->Edt_Comd->backgroundColor()));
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
        const QColor text = paintColor(t, e.textColor());
        const QColor back = paintColor(b, e.backgroundColor());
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
    e->setFont(makeFont(compactFontName(Cfg), compactFontSize(Cfg), true));
    CompactWindow->setClientHeight(compactClientHeight(std::abs(e->fontHeight())));
}

void TMainForm::ApplyDefaultAttributes()
{
    RTMain->setDefaultAttributes(makeFont(Cfg.FontName, Cfg.FontSize, true), paint(Cfg.TextColor, RTMain->textColor()));
    if (!CompactWindow)
        return;
    TRichEdit *e = CompactWindow->Edt_Comd;
    e->setDefaultAttributes(makeFont(compactFontName(Cfg), compactFontSize(Cfg), true), paint(compactTextColor(Cfg), e->textColor()));
    ApplyCompactRect(compactFontSize(Cfg));
}

void TMainForm::ApplyCompactRect(int)
{
    if (!CompactWindow)
        return;
    TRichEdit *e = CompactWindow->Edt_Comd;
    e->setRect(compactRect(e->clientWidth(), e->fontHeight()));
}

void TMainForm::ApplyWrapRect()
{
    const QFontMetrics metrics(makeFont(Cfg.FontName, Cfg.FontSize, true));
    const int w = metrics.horizontalAdvance(QLatin1Char('H'));
    RTMain->setRect(wrapRect(RTMain->clientWidth(), RTMain->clientHeight(), w, Cfg.WrapColumns, Cfg.WordWrap));
    if (CompactWindow)
        ApplyImeColors();
}
