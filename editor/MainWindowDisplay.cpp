// Fonts, colours, composition colours and the wrap rectangle of both editors,
// and the settings command that changes them.
#include "editor/MainWindow.h"

#include "compact/CompactStrip.h"
#include "editor/DisplayRules.h"
#include "platform/Colors.h"
#include "platform/Fonts.h"
#include "textview/TextEdit.h"
#include "settings/SettingsDialog.h"
#include "settings/Settings.h"

#include <QFontMetrics>

#include <cstdlib>

namespace {

// A settings colour as the control paints it; clDefault is the control's
// own default (the palette's), not whatever colour it shows now.
QColor textPaint(Color c, const TextEdit &e)
{
    return paintColor(c, e.palette().color(QPalette::Text));
}

QColor backPaint(Color c, const TextEdit &e)
{
    return paintColor(c, e.palette().color(QPalette::Base));
}

// The compact editor's font and colours: the main editor's when the strip
// takes the main font, its own otherwise.
QString compactFontName(const Settings &c) { return c.useSystemFont ? c.fontName : c.compactFontName; }
int compactFontSize(const Settings &c) { return c.useSystemFont ? c.fontSize : c.compactFontSize; }
Color compactTextColor(const Settings &c) { return c.useSystemFont ? c.textColor : c.compactTextColor; }
Color compactBackColor(const Settings &c) { return c.useSystemFont ? c.backColor : c.compactBackColor; }

// The measuring font of the main window: the main editor's face and size at fixed pitch.
QFont measuringFont(const Settings &c)
{
    return makeFont(c.fontName, c.fontSize, true);
}

} // namespace

void MainWindow::applyTextColors()
{
    if (!settings.useSystemColor)
        editor->setTextColor(textPaint(settings.textColor, *editor));
    if (strip && !settings.compactUseSystemColor)
        strip->editor()->setTextColor(textPaint(compactTextColor(settings), *strip->editor()));
}

void MainWindow::applyBackColors()
{
    if (!settings.useSystemColor)
        editor->setBackgroundColor(backPaint(settings.backColor, *editor));
    if (strip && !settings.compactUseSystemColor)
        strip->editor()->setBackgroundColor(backPaint(compactBackColor(settings), *strip->editor()));
}

void MainWindow::applySystemColors()
{
    if (settings.useSystemColor) {
        editor->setBackgroundColor(systemColor(syscolor::Window));
        editor->setTextColor(systemColor(syscolor::WindowText));
    }
    if (strip && settings.compactUseSystemColor) {
        strip->editor()->setBackgroundColor(systemColor(syscolor::Window));
        strip->editor()->setTextColor(systemColor(syscolor::WindowText));
    }
}

void MainWindow::applyImeColors()
{
    auto records = [](Color t, Color b, const TextEdit &e) {
        const QColor text = textPaint(t, e);
        const QColor back = backPaint(b, e);
        ImeColors c;
        c[0] = ImeColor{text, back, ImeColor::Underline};
        c[1] = ImeColor{QColor(0, 0, 0), QColor(0, 255, 255), ImeColor::Protected};
        c[2] = ImeColor{text, back, ImeColor::Underline};
        c[3] = ImeColor{text, back, ImeColor::Bold};
        return c;
    };
    editor->setImeColors(records(settings.textColor, settings.backColor, *editor));
    if (strip)
        strip->editor()->setImeColors(records(settings.compactTextColor, settings.compactBackColor, *strip->editor()));
}

void MainWindow::applyFonts()
{
    editor->setFont(makeFont(settings.fontName, settings.fontSize, true));
    if (!strip)
        return;
    TextEdit *e = strip->editor();
    const QFont font = makeFont(compactFontName(settings), compactFontSize(settings), true);
    e->setFont(font);
    // One line plus four fifths, from the font's height as the settings give it.
    strip->setClientHeight(compactClientHeight(std::abs(fontPixelHeight(font))));
}

void MainWindow::applyDefaultAttributes()
{
    editor->setDefaultAttributes(makeFont(settings.fontName, settings.fontSize, true), textPaint(settings.textColor, *editor));
    if (!strip)
        return;
    TextEdit *e = strip->editor();
    e->setDefaultAttributes(makeFont(compactFontName(settings), compactFontSize(settings), true), textPaint(compactTextColor(settings), *e));
    applyStripRect(compactFontSize(settings));
}

void MainWindow::applyStripRect(int)
{
    // The strip's rectangle needs no measuring: one line of its own font.
    if (!strip)
        return;
    TextEdit *e = strip->editor();
    e->setRect(compactRect(e->clientWidth(), fontPixelHeight(e->font())));
}

void MainWindow::applyWrapRect()
{
    const int w = QFontMetrics(measuringFont(settings)).horizontalAdvance(QLatin1Char('H'));
    editor->setRect(wrapRect(editor->clientWidth(), editor->clientHeight(), w, settings.wrapColumns, settings.wordWrap));
    if (strip)
        applyImeColors();
}

// ---- The settings command ----------------------------------------------------

void MainWindow::showSettingsDialog()
{
    titleLocked = true;
    const bool wasModified = document().markedModified();
    const qsizetype selStart = editor->selStart();
    // Re-applying the settings must never leave the title locked or change
    // the document's modified state, also when a step fails.
    struct Restore
    {
        MainWindow &form;
        bool modified;
        bool updating = false;
        ~Restore()
        {
            if (updating)
                form.editor->lines().endUpdate();
            form.document().setMarkedModified(modified);
            form.titleLocked = false;
            // The dialog set the plain title; a modified document shows so.
            form.showModifiedTitle();
        }
    } restore{*this, wasModified};

    {
        SettingsDialog dialog(settings, settingsDialogServices(), this);
        dialog.exec();
    }

    editor->lines().beginUpdate();
    restore.updating = true;
    buildHistoryMenu(settings.history);
    buildStripHistoryMenu(settings.history);
    writeSettingsFile();
    applyFonts();
    applyDefaultAttributes();
    applyTextColors();
    applyBackColors();
    applySystemColors();
    applyImeColors();
    editor->setWordWrap(settings.wordWrap);
    applyWrapRect();
    // The strip takes its new place also while hidden.
    if (strip)
        strip->moveToPlacement(quint32(settings.compactPosition));
    editor->setSelStart(selStart);
}
