/*
 * Checks a Settings object in memory, without a file: the values a new one starts with, the colour
 * table, the history list and the setters. The colour tests go through the static lookups that
 * turn a name into a row, a row into a value and a value back into a name. The history test runs a
 * table of cases, each on a new Settings, so no case depends on the one before.
 */
#include "settings/Settings.h"

#include <gtest/gtest.h>

namespace {

TEST(SettingsTest, StartsWithItsDefaults)
{
    const Settings c;
    EXPECT_EQ(c.maxHistory, 5);
    EXPECT_EQ(c.fontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(c.fontName.at(2), u' ') << "an ordinary space between the full-width letters and the name";
    EXPECT_EQ(c.compactFontName, c.fontName);
    EXPECT_EQ(c.fontSize, 9);
    EXPECT_EQ(c.compactFontSize, 9);
    EXPECT_EQ(c.textColor, 0x80000008u);
    EXPECT_EQ(c.backColor, 0x80000005u);
    EXPECT_EQ(c.compactTextColor, clWindowText);
    EXPECT_EQ(c.compactBackColor, clWindow);
    EXPECT_FALSE(c.wordWrap);
    EXPECT_FALSE(c.showFullPath);
    EXPECT_TRUE(c.directory.isEmpty());
    EXPECT_TRUE(c.history.isEmpty());
}

TEST(SettingsTest, ColorIndexOfMatchesNamesExactly)
{
    EXPECT_EQ(Settings::colorIndexOf("clScrollBar"), 0);
    EXPECT_EQ(Settings::colorIndexOf("clNone"), 43);
    EXPECT_EQ(Settings::colorIndexOf("clDefault"), 44);
    EXPECT_EQ(Settings::colorIndexOf("clLtGray"), 40);
    // 99 is the answer for a name that is not in the table. Letter case and a trailing space
    // count, and hexadecimal text is not parsed.
    EXPECT_EQ(Settings::colorIndexOf(""), 99);
    EXPECT_EQ(Settings::colorIndexOf("clnone"), 99);
    EXPECT_EQ(Settings::colorIndexOf("clWhite "), 99);
    EXPECT_EQ(Settings::colorIndexOf("$00FFFFFF"), 99);
}

TEST(SettingsTest, ColorFromIndexAnswersEveryIndex)
{
    EXPECT_EQ(Settings::colorFromIndex(0), 0x80000000u);
    EXPECT_EQ(Settings::colorFromIndex(24), 0x80000018u);
    EXPECT_EQ(Settings::colorFromIndex(25), 0x00000000u);
    EXPECT_EQ(Settings::colorFromIndex(42), 0x00FFFFFFu);
    EXPECT_EQ(Settings::colorFromIndex(43), 0x1FFFFFFFu);
    // Row 44 is clDefault, and the indexes outside the table give the same value, so an unknown
    // name (99) also ends as 0x20000000.
    for (int i : {44, 45, 99, -1, 1000})
        EXPECT_EQ(Settings::colorFromIndex(i), 0x20000000u) << i;
}

TEST(SettingsTest, ColorToNameGivesTheFirstRowOfAValueOrHex)
{
    EXPECT_EQ(Settings::colorFromIndex(Settings::colorIndexOf("clLtGray")),
              Settings::colorFromIndex(Settings::colorIndexOf("clSilver")));
    // Two rows can hold one value and the first gives the name, so clLtGray, row 40, comes back as
    // clSilver.
    EXPECT_EQ(Settings::colorToName(clLtGray), "clSilver");
    EXPECT_EQ(Settings::colorToName(clDkGray), "clGray");
    EXPECT_EQ(Settings::colorToName(clNone), "clNone");
    EXPECT_EQ(Settings::colorToName(clInfoBk), "clInfoBk");
    EXPECT_EQ(Settings::colorToName(clDefault), "$20000000");
    EXPECT_EQ(Settings::colorToName(0x00ABCDEF), "$00ABCDEF");
    EXPECT_EQ(Settings::colorToName(0x80000019), "$80000019");

    // Every value of the dialog's lists reads back as itself.
    for (int i = 0; i < Settings::ColorListRows; ++i) {
        const Color value = Settings::colorFromIndex(i);
        // clDefault takes a detour: it is written "$20000000", that text is looked up as 99, and
        // index 99 gives 0x20000000 again.
        EXPECT_EQ(Settings::colorFromIndex(Settings::colorIndexOf(Settings::colorToName(value))), value)
            << qPrintable(Settings::colorNameAt(i));
    }
    EXPECT_EQ(Settings::colorNameAt(40), "clLtGray");
    EXPECT_EQ(Settings::colorNameAt(44), "clDefault");
    EXPECT_EQ(Settings::colorNameAt(45), "");
}

QStringList split(const char *s)
{
    // Skipping empty parts makes "" an empty list instead of a list with one empty string.
    return QString::fromLatin1(s).split(u' ', Qt::SkipEmptyParts);
}

TEST(SettingsTest, addHistory)
{
    // The lists read newest first, while added runs in time order. For M above 0, a new path first
    // removes entry M - 1 if there are more than M, then goes in front only if at most M are left.
    // With M = 3, "a b c d e f" loses c and keeps 5, so g is not added; "a b e f" loses e, keeps 3
    // and takes i.
    struct Case
    {
        const char *what;
        int max;
        const char *before;
        const char *added; // added one after another
        const char *after;
    } cases[] = {
        {"fills to M + 1", 3, "", "a b c d", "d c b a"},
        {"a full list loses the last shown entry", 3, "d c b a", "e", "e d c a"},
        {"a known path moves to the front", 3, "e d c a", "c", "c e d a"},
        {"the first path again changes nothing", 3, "d c b a", "d", "d c b a"},
        {"the first path again, short list", 3, "b a", "b", "b a"},
        {"letter case, written on Windows: the new spelling replaces the old", 3, "C:\\b C:\\A", "c:\\a", "c:\\a C:\\b"},
        {"letter case on a case-sensitive file system: two files, two entries", 3, "/d/b /d/A", "/d/a", "/d/a /d/b /d/A"},
        {"after lowering M: removed, not added", 3, "a b c d e f", "g", "a b d e f"},
        {"after lowering M: again", 3, "a b d e f", "h", "a b e f"},
        {"after lowering M: back to M + 1", 3, "a b e f", "i", "i a b f"},
        {"M = 1", 1, "", "a b c", "c a"},
        {"M = 0 records nothing", 0, "", "a b", ""},
        {"M = 0 leaves the list alone", 0, "a b", "b c", "a b"},
        {"M below 0 records nothing", -2, "a", "b", "a"},
    };
    for (const Case &c : cases) {
        Settings config;
        config.setMaxHistory(c.max);
        config.history = split(c.before);
        for (const QString &p : split(c.added))
            config.addHistory(p);
        EXPECT_EQ(config.history, split(c.after)) << c.what;
    }
}

TEST(SettingsTest, SettersAssignOnlyADifferentValue)
{
    Settings c;
    const QString same = QStringLiteral("ＭＳ ゴシック");
    c.setFontName(same);
    EXPECT_FALSE(c.fontName.isSharedWith(same)) << "an equal text leaves the member untouched";
    c.setFontName(QStringLiteral("ms gothic"));
    c.setFontName(QStringLiteral("MS Gothic"));
    EXPECT_EQ(c.fontName, "MS Gothic") << "a text that differs only in case replaces it";

    // The low 32 bits of this value are zero, so a comparison cut to 32 bits would take it for 0.
    c.setIndentWidth(qint64(1) << 32);
    EXPECT_EQ(c.indentWidth, qint64(1) << 32) << "64-bit members compare all 64 bits";
    c.setCompactBackColor(clNone);
    EXPECT_EQ(c.compactBackColor, clNone);
    c.setMaxHistory(0);
    EXPECT_EQ(c.maxHistory, 0);
}

} // namespace
