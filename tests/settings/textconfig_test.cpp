/*
 * Checks the text settings as plain data: defaults, the colour table in both directions, the path
 * history and the setters. Colour names, rows and values are converted into one another, with 99
 * as the row of an unknown name and 0x20000000 as the value of a row outside the table. Each test
 * makes its own TTextConfig or calls static functions, so none depends on another having run.
 */
#include "settings/TextConfig.h"

#include <gtest/gtest.h>

namespace {

TEST(TextConfig, StartsWithItsDefaults)
{
    const TTextConfig c;
    EXPECT_EQ(c.MaxHistory, 5);
    EXPECT_EQ(c.FontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(c.FontName.at(2), u' ') << "an ordinary space between the full-width letters and the name";
    EXPECT_EQ(c.CompactFontName, c.FontName);
    EXPECT_EQ(c.FontSize, 9);
    EXPECT_EQ(c.CompactFontSize, 9);
    EXPECT_EQ(c.TextColor, 0x80000008u);
    EXPECT_EQ(c.BackColor, 0x80000005u);
    EXPECT_EQ(c.CompactTextColor, clWindowText);
    EXPECT_EQ(c.CompactBackColor, clWindow);
    EXPECT_FALSE(c.WordWrap);
    EXPECT_FALSE(c.ShowFullPath);
    EXPECT_TRUE(c.Directory.isEmpty());
    EXPECT_TRUE(c.History.isEmpty());
}

TEST(TextConfig, ColorIndexOfMatchesNamesExactly)
{
    EXPECT_EQ(TTextConfig::ColorIndexOf("clScrollBar"), 0);
    EXPECT_EQ(TTextConfig::ColorIndexOf("clNone"), 43);
    EXPECT_EQ(TTextConfig::ColorIndexOf("clDefault"), 44);
    EXPECT_EQ(TTextConfig::ColorIndexOf("clLtGray"), 40);
    EXPECT_EQ(TTextConfig::ColorIndexOf(""), 99);
    EXPECT_EQ(TTextConfig::ColorIndexOf("clnone"), 99);
    EXPECT_EQ(TTextConfig::ColorIndexOf("clWhite "), 99);
    EXPECT_EQ(TTextConfig::ColorIndexOf("$00FFFFFF"), 99);
}

TEST(TextConfig, ColorFromIndexAnswersEveryIndex)
{
    EXPECT_EQ(TTextConfig::ColorFromIndex(0), 0x80000000u);
    EXPECT_EQ(TTextConfig::ColorFromIndex(24), 0x80000018u);
    EXPECT_EQ(TTextConfig::ColorFromIndex(25), 0x00000000u);
    EXPECT_EQ(TTextConfig::ColorFromIndex(42), 0x00FFFFFFu);
    EXPECT_EQ(TTextConfig::ColorFromIndex(43), 0x1FFFFFFFu);
    // Row 44 belongs to clDefault, and its value is also the answer for rows outside the table,
    // negative ones included.
    for (int i : {44, 45, 99, -1, 1000})
        EXPECT_EQ(TTextConfig::ColorFromIndex(i), 0x20000000u) << i;
}

TEST(TextConfig, ColorToNameGivesTheFirstRowOfAValueOrHex)
{
    EXPECT_EQ(TTextConfig::ColorFromIndex(TTextConfig::ColorIndexOf("clLtGray")),
              TTextConfig::ColorFromIndex(TTextConfig::ColorIndexOf("clSilver")));
    EXPECT_EQ(TTextConfig::ColorToName(clLtGray), "clSilver");
    EXPECT_EQ(TTextConfig::ColorToName(clDkGray), "clGray");
    EXPECT_EQ(TTextConfig::ColorToName(clNone), "clNone");
    EXPECT_EQ(TTextConfig::ColorToName(clInfoBk), "clInfoBk");
    // The name of row 44 is not used here, yet the loop below gets the value back: "$20000000" is
    // no known name, so it gives row 99, and row 99 gives 0x20000000.
    EXPECT_EQ(TTextConfig::ColorToName(clDefault), "$20000000");
    EXPECT_EQ(TTextConfig::ColorToName(0x00ABCDEF), "$00ABCDEF");
    EXPECT_EQ(TTextConfig::ColorToName(0x80000019), "$80000019");

    // Every value of the dialog's lists reads back as itself.
    for (int i = 0; i < TTextConfig::ColorListRows; ++i) {
        // Values are compared, not rows: row 40 (clLtGray) is named "clSilver" and comes back
        // through that row, which has the same value.
        const TColor value = TTextConfig::ColorFromIndex(i);
        EXPECT_EQ(TTextConfig::ColorFromIndex(TTextConfig::ColorIndexOf(TTextConfig::ColorToName(value))), value)
            << qPrintable(TTextConfig::ColorNameAt(i));
    }
    EXPECT_EQ(TTextConfig::ColorNameAt(40), "clLtGray");
    EXPECT_EQ(TTextConfig::ColorNameAt(44), "clDefault");
    EXPECT_EQ(TTextConfig::ColorNameAt(45), "");
}

QStringList split(const char *s)
{
    // Without SkipEmptyParts an empty string would give a list of one empty entry, not an empty
    // list.
    return QString::fromLatin1(s).split(u' ', Qt::SkipEmptyParts);
}

TEST(TextConfig, AddHistory)
{
    // With limit M the list holds up to M + 1 entries. When more than M are there, a new path
    // costs the entry at index M - 1 and goes in front only if at most M remain: for M = 3, "d c b
    // a" loses b and takes e, while "a b c d e f" loses c and does not take g.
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
        {"letter case: the new spelling replaces the old", 3, "b A", "a", "a b"},
        {"after lowering M: removed, not added", 3, "a b c d e f", "g", "a b d e f"},
        {"after lowering M: again", 3, "a b d e f", "h", "a b e f"},
        {"after lowering M: back to M + 1", 3, "a b e f", "i", "i a b f"},
        {"M = 1", 1, "", "a b c", "c a"},
        {"M = 0 records nothing", 0, "", "a b", ""},
        {"M = 0 leaves the list alone", 0, "a b", "b c", "a b"},
        {"M below 0 records nothing", -2, "a", "b", "a"},
    };
    for (const Case &c : cases) {
        TTextConfig config;
        config.SetMaxHistory(c.max);
        // Set directly, not through AddHistory, so that a row can start with more entries than its
        // limit allows.
        config.History = split(c.before);
        for (const QString &p : split(c.added))
            config.AddHistory(p);
        EXPECT_EQ(config.History, split(c.after)) << c.what;
    }
}

TEST(TextConfig, SettersAssignOnlyADifferentValue)
{
    TTextConfig c;
    const QString same = QStringLiteral("ＭＳ ゴシック");
    c.SetFontName(same);
    // Assigning a QString shares its data, so unshared data shows that the setter skipped the
    // assignment.
    EXPECT_FALSE(c.FontName.isSharedWith(same)) << "an equal text leaves the member untouched";
    c.SetFontName(QStringLiteral("ms gothic"));
    c.SetFontName(QStringLiteral("MS Gothic"));
    EXPECT_EQ(c.FontName, "MS Gothic") << "a text that differs only in case replaces it";

    // The low 32 bits of this number are zero, so a comparison cut to 32 bits would take it for 0.
    c.SetCaretLine(qint64(1) << 32);
    EXPECT_EQ(c.CaretLine, qint64(1) << 32) << "64-bit members compare all 64 bits";
    c.SetCompactBackColor(clNone);
    EXPECT_EQ(c.CompactBackColor, clNone);
    c.SetMaxHistory(0);
    EXPECT_EQ(c.MaxHistory, 0);
}

} // namespace
