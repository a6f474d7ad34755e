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
#include <QStringList>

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

// The members the settings file holds that differ; empty when none does.
QString storedSettingsDifference(const TTextConfig &a, const TTextConfig &b)
{
    QStringList differ;
    auto check = [&](const char *name, bool same) {
        if (!same)
            differ << QString::fromLatin1(name);
    };
    check("RestorePosition", a.RestorePosition == b.RestorePosition);
    check("RestoreWindowSize", a.RestoreWindowSize == b.RestoreWindowSize);
    check("MaxHistory", a.MaxHistory == b.MaxHistory);
    check("FontName", a.FontName == b.FontName);
    check("FontSize", a.FontSize == b.FontSize);
    check("WrapColumns", a.WrapColumns == b.WrapColumns);
    check("UseSystemFont", a.UseSystemFont == b.UseSystemFont);
    check("TextColor", a.TextColor == b.TextColor);
    check("BackColor", a.BackColor == b.BackColor);
    check("UseSystemColor", a.UseSystemColor == b.UseSystemColor);
    check("WordWrap", a.WordWrap == b.WordWrap);
    check("CompactWordWrap", a.CompactWordWrap == b.CompactWordWrap);
    check("AutoIndent", a.AutoIndent == b.AutoIndent);
    check("StartCompact", a.StartCompact == b.StartCompact);
    check("CompactPosition", a.CompactPosition == b.CompactPosition);
    check("CompactTop", a.CompactTop == b.CompactTop);
    check("CompactLeft", a.CompactLeft == b.CompactLeft);
    check("CompactWidth", a.CompactWidth == b.CompactWidth);
    check("CompactFontName", a.CompactFontName == b.CompactFontName);
    check("CompactFontSize", a.CompactFontSize == b.CompactFontSize);
    check("CompactTextColor", a.CompactTextColor == b.CompactTextColor);
    check("CompactBackColor", a.CompactBackColor == b.CompactBackColor);
    check("CompactUseSystemColor", a.CompactUseSystemColor == b.CompactUseSystemColor);
    check("ShowFullPath", a.ShowFullPath == b.ShowFullPath);
    check("SuppressExitDialog", a.SuppressExitDialog == b.SuppressExitDialog);
    check("SuppressReloadCheck", a.SuppressReloadCheck == b.SuppressReloadCheck);
    check("HideAppTitle", a.HideAppTitle == b.HideAppTitle);
    check("HideFileTitle", a.HideFileTitle == b.HideFileTitle);
    check("History", a.History == b.History);
    return differ.join(u' ');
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
    const QString difference = storedSettingsDifference(loaded, again);
    fuzzExpect(difference.isEmpty(), "what is loaded is saved and loaded back unchanged:", difference);
    return 0;
}
