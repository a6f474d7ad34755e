// The settings loader over any bytes: every setting is its default or a
// value the program can use, the values it uses for fonts, wrapping and the
// strip's placement stay in range (UBSan checks the sums), and what it loads
// is saved and loaded back unchanged.
#include "FuzzBytes.h"
#include "FuzzFile.h"
#include "compact/CompactRules.h"
#include "editor/DisplayRules.h"
#include "platform/Fonts.h"
#include "platform/PlatformError.h"
#include "settings/ProfileFile.h"
#include "settings/SettingsFile.h"
#include "settings/Settings.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdlib>

// libFuzzer calls this once, before the first input, so one application object serves every run;
// the fonts made in expectUsable need it.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Set before the application is constructed, since Qt picks its platform plugin there;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the process ends without tearing Qt down.
    static int count = *argc;
    // QGuiApplication keeps a reference to the argument count, so count is static and outlives
    // this call.
    new QGuiApplication(count, *argv);
    return 0;
}

namespace {

// Feeds the loaded values to the functions that compute fonts, wrapping and the strip, and aborts
// through fuzzExpect at the first result out of range.
void expectUsable(const Settings &c)
{
    fuzzExpect(c.maxHistory() >= 0 && c.maxHistory() <= 11, "MaxHistory", QString::number(c.maxHistory()));
    // With a MaxHistory of 0 the history has to be empty.
    fuzzExpect(c.history().size() <= c.maxHistory(), "History within MaxHistory");
    // 0 passes and so does 10 or more; 1 to 9 and negative numbers fail.
    fuzzExpect(c.wrapColumns() == 0 || c.wrapColumns() >= 10, "WrapColumns", QString::number(c.wrapColumns()));
    for (const int size : {c.fontSize(), c.compactFontSize()}) {
        const QFont font = makeFont(c.fontName(), size, true);
        // QFont gives -1 as the pixel size of a font set in points, so the lower bound also
        // demands a size in pixels.
        fuzzExpect(font.pixelSize() >= 1 && font.pixelSize() <= maxFontPixelSize, "font size", QString::number(size));
        const int height = compactClientHeight(std::abs(fontPixelHeight(font)));
        fuzzExpect(height > 0, "strip height");
        const QRect strip = compactRect(800, fontPixelHeight(font));
        fuzzExpect(strip.height() > 0, "strip rectangle");
        // The result is not compared with anything: the call is made so that extreme stored
        // positions and widths go through its arithmetic.
        const StripPlace place = stripPlacement(quint32(c.compactPosition()), WorkAreaEdges{0, 0, 1024, 768}, height,
                                                StoredStrip{c.compactTop(), c.compactLeft(), c.compactWidth()});
        (void)place;
    }
    const QRect wrap = wrapRect(800, 600, 8, c.wrapColumns(), c.wordWrap());
    fuzzExpect(wrap.width() > 0, "wrap rectangle");
}

// The members the settings file holds that differ; empty when none does.
QString storedSettingsDifference(const Settings &a, const Settings &b)
{
    // Names are gathered rather than stopping at the first difference, so one failure shows them
    // all.
    QStringList differ;
    auto check = [&](const char *name, bool same) {
        if (!same)
            differ << QString::fromLatin1(name);
    };
    // A setting missing from this list could be lost in saving without the target noticing; a new
    // stored setting needs its own line.
    check("RestorePosition", a.restorePosition() == b.restorePosition());
    check("RestoreWindowSize", a.restoreWindowSize() == b.restoreWindowSize());
    check("MaxHistory", a.maxHistory() == b.maxHistory());
    check("FontName", a.fontName() == b.fontName());
    check("FontSize", a.fontSize() == b.fontSize());
    check("WrapColumns", a.wrapColumns() == b.wrapColumns());
    check("UseSystemFont", a.useSystemFont() == b.useSystemFont());
    check("TextColor", a.textColor() == b.textColor());
    check("BackColor", a.backColor() == b.backColor());
    check("UseSystemColor", a.useSystemColor() == b.useSystemColor());
    check("WordWrap", a.wordWrap() == b.wordWrap());
    check("CompactWordWrap", a.compactWordWrap() == b.compactWordWrap());
    check("AutoIndent", a.autoIndent() == b.autoIndent());
    check("StartCompact", a.startCompact() == b.startCompact());
    check("CompactPosition", a.compactPosition() == b.compactPosition());
    check("CompactTop", a.compactTop() == b.compactTop());
    check("CompactLeft", a.compactLeft() == b.compactLeft());
    check("CompactWidth", a.compactWidth() == b.compactWidth());
    check("CompactFontName", a.compactFontName() == b.compactFontName());
    check("CompactFontSize", a.compactFontSize() == b.compactFontSize());
    check("CompactTextColor", a.compactTextColor() == b.compactTextColor());
    check("CompactBackColor", a.compactBackColor() == b.compactBackColor());
    check("CompactUseSystemColor", a.compactUseSystemColor() == b.compactUseSystemColor());
    check("ShowFullPath", a.showFullPath() == b.showFullPath());
    check("SuppressExitDialog", a.suppressExitDialog() == b.suppressExitDialog());
    check("SuppressReloadCheck", a.suppressReloadCheck() == b.suppressReloadCheck());
    check("HideAppTitle", a.hideAppTitle() == b.hideAppTitle());
    check("HideFileTitle", a.hideFileTitle() == b.hideFileTitle());
    check("History", a.history() == b.history());
    // If TextColor and History differ this gives "TextColor History".
    return differ.join(u' ');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzzFileWith(data, size);
    // Both loads get the same environment, so a difference between them cannot come from it.
    const SettingsEnvironment environment{QDir::tempPath() + u'/', QRect(0, 0, 1024, 768)};
    Settings loaded;
    {
        ProfileFile file(path);
        loadSettings(file, loaded, environment);
    }
    // Checked before saving, so that an unusable value is reported as such and not as a round-trip
    // difference.
    expectUsable(loaded);

    // Saved and loaded again, the settings are the same.
    QFile::remove(path);
    {
        // The input's file has been removed, so a key that saving leaves out cannot be found again
        // in the old bytes.
        ProfileFile file(path);
        try {
            // The window rectangle is a fixed one and takes no part in the comparison.
            saveSettings(file, loaded, QRect(10, 20, 640, 480));
        } catch (const PlatformError &) {
            // Turns the exception into a named failure; fuzzExpect aborts here and does not
            // return.
            fuzzExpect(false, "saving what was loaded");
        }
    }
    // A fresh object, so nothing carries over from the first load.
    Settings again;
    ProfileFile file(path);
    loadSettings(file, again, environment);
    const QString difference = storedSettingsDifference(loaded, again);
    fuzzExpect(difference.isEmpty(), "what is loaded is saved and loaded back unchanged:", difference);
    return 0;
}
