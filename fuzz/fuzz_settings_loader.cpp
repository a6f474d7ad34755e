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
#include "platform/ProfileFile.h"
#include "settings/SettingsFile.h"
#include "settings/TextConfig.h"

#include <QGuiApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the process ends without tearing Qt down.
    static int count = *argc;
    new QGuiApplication(count, *argv);
    return 0;
}

namespace {

void expectUsable(const TTextConfig &c)
{
    fuzzExpect(c.MaxHistory >= 0 && c.MaxHistory <= 11, "MaxHistory", QString::number(c.MaxHistory));
    fuzzExpect(c.History.size() <= c.MaxHistory, "History within MaxHistory");
    fuzzExpect(c.WrapColumns == 0 || c.WrapColumns >= 10, "WrapColumns", QString::number(c.WrapColumns));
    for (const int size : {c.FontSize, c.CompactFontSize}) {
        const QFont font = makeFont(c.FontName, size, true);
        fuzzExpect(font.pixelSize() >= 1 && font.pixelSize() <= maxFontPixelSize, "font size", QString::number(size));
        const int height = compactClientHeight(std::abs(fontPixelHeight(font)));
        fuzzExpect(height > 0, "strip height");
        const QRect strip = compactRect(800, fontPixelHeight(font));
        fuzzExpect(strip.height() > 0, "strip rectangle");
        const StripPlace place = stripPlacement(quint32(c.CompactPosition), WorkAreaEdges{0, 0, 1024, 768}, height,
                                                StoredStrip{c.CompactTop, c.CompactLeft, c.CompactWidth});
        (void)place;
    }
    const QRect wrap = wrapRect(800, 600, 8, c.WrapColumns, c.WordWrap);
    fuzzExpect(wrap.width() > 0, "wrap rectangle");
}

// The members the settings file holds.
bool sameStoredSettings(const TTextConfig &a, const TTextConfig &b)
{
    return a.RestorePosition == b.RestorePosition && a.RestoreWindowSize == b.RestoreWindowSize
           && a.MaxHistory == b.MaxHistory && a.FontName == b.FontName && a.FontSize == b.FontSize
           && a.WrapColumns == b.WrapColumns && a.UseSystemFont == b.UseSystemFont && a.TextColor == b.TextColor
           && a.BackColor == b.BackColor && a.UseSystemColor == b.UseSystemColor && a.WordWrap == b.WordWrap
           && a.CompactWordWrap == b.CompactWordWrap && a.AutoIndent == b.AutoIndent
           && a.StartCompact == b.StartCompact && a.CompactPosition == b.CompactPosition
           && a.CompactTop == b.CompactTop && a.CompactLeft == b.CompactLeft && a.CompactWidth == b.CompactWidth
           && a.CompactFontName == b.CompactFontName && a.CompactFontSize == b.CompactFontSize
           && a.CompactTextColor == b.CompactTextColor && a.CompactBackColor == b.CompactBackColor
           && a.CompactUseSystemColor == b.CompactUseSystemColor && a.ShowFullPath == b.ShowFullPath
           && a.SuppressExitDialog == b.SuppressExitDialog && a.SuppressReloadCheck == b.SuppressReloadCheck
           && a.HideAppTitle == b.HideAppTitle && a.HideFileTitle == b.HideFileTitle && a.History == b.History;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzzFileWith(data, size);
    const SettingsEnvironment environment{QDir::tempPath() + u'/', QRect(0, 0, 1024, 768)};
    TTextConfig loaded;
    {
        ProfileFile file(path);
        loadSettings(file, loaded, environment);
    }
    expectUsable(loaded);

    // Saved and loaded again, the settings are the same.
    QFile::remove(path);
    {
        ProfileFile file(path);
        try {
            saveSettings(file, loaded, QRect(10, 20, 640, 480));
        } catch (const PlatformError &) {
            fuzzExpect(false, "saving what was loaded");
        }
    }
    TTextConfig again;
    ProfileFile file(path);
    loadSettings(file, again, environment);
    fuzzExpect(sameStoredSettings(loaded, again), "what is loaded is saved and loaded back unchanged");
    return 0;
}
