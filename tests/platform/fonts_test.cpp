/*
 * Checks how Windows font names are drawn with installed faces and how point sizes turn into pixel
 * heights and back at 96 dots per inch. The substitutions are installed first, since the faces in
 * the table depend on them. The size conversions rest on mulDiv, whose rounding and error value
 * are tested on their own, as are sizes at the ends of the int range.
 */
#include "platform/Fonts.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(Fonts, WindowsNamesAreDrawnInTheInstalledFaces)
{
    installFontSubstitutions();
    installFontSubstitutions(); // a second call changes nothing
    struct Case { const char *name; const char *face; bool fixed; };
    const Case cases[] = {
        {"ＭＳ 明朝", "IPAMincho", true},
        {"ＭＳ ゴシック", "IPAGothic", true},
        {"ＭＳ Ｐゴシック", "IPAPGothic", false},
        {"ＭＳ Ｐ明朝", "IPAPMincho", false},
        {"ＤＦＰPOP体", "Noto Sans CJK JP", false},
    };
    for (const Case &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QFont font = makeFont(name, 9, c.fixed);
        EXPECT_EQ(font.family(), name) << c.name; // the name stays as the settings hold it
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.face)) << c.name;
        // 9 points × 96 / 72 = 12 pixels.
        EXPECT_EQ(QFontInfo(font).pixelSize(), 12) << c.name;
    }
    // The fixed-pitch faces really are: a kanji is two half-width letters wide.
    const QFontMetrics gothic(makeFont(QStringLiteral("ＭＳ ゴシック"), 12, true));
    EXPECT_EQ(gothic.horizontalAdvance(QStringLiteral("表")), 2 * gothic.horizontalAdvance('a'));
    // The narrowest and widest letters advance alike only in a fixed-pitch face.
    EXPECT_EQ(gothic.horizontalAdvance('i'), gothic.horizontalAdvance('W'));
}

TEST(Fonts, OtherNamesAreLeftAlone)
{
    EXPECT_TRUE(fontSubstitutesOf(QStringLiteral("MS ゴシック")).isEmpty()); // half-width MS
    EXPECT_TRUE(fontSubstitutesOf(QStringLiteral("IPAGothic")).isEmpty());
    EXPECT_EQ(makeFont(QStringLiteral("IPAGothic"), 10, false).family(), "IPAGothic");
}

TEST(Fonts, HeightAndSizeFollowTheWindowsRule)
{
    struct Case { int points; int height; };
    // Height = −MulDiv(size, 96, 72), rounded to the nearest.
    const Case cases[] = {{9, -12}, {8, -11}, {10, -13}, {11, -15}, {12, -16}, {36, -48}, {1, -1}};
    // Rounding must not lose the size on the way back: 8 points give 10.67, so 11 pixels, and 11 ×
    // 72 / 96 = 8.25 gives 8 again.
    for (const Case &c : cases) {
        EXPECT_EQ(fontHeightFromSize(c.points), c.height) << c.points;
        EXPECT_EQ(fontSizeFromHeight(c.height), c.points) << c.points;
        const QFont font = makeFont(QStringLiteral("ＭＳ 明朝"), c.points, true);
        EXPECT_EQ(fontPixelHeight(font), c.height) << c.points;
        EXPECT_EQ(fontPointSize(font), c.points) << c.points;
    }
    EXPECT_EQ(fontSizeFromHeight(-15), 11); // 11.25
    EXPECT_EQ(fontSizeFromHeight(12), -9);  // a cell height gives a negative size, as on Windows
    EXPECT_EQ(fontPixelHeight(makeFontFromHeight(QStringLiteral("ＭＳ 明朝"), -20, true)), -20);
}

TEST(Fonts, MulDivRoundsHalvesAwayFromZero)
{
    // 9 / 2 = 4.5 becomes 5, and −4.5 becomes −5.
    EXPECT_EQ(mulDiv(3, 3, 2), 5);
    EXPECT_EQ(mulDiv(-3, 3, 2), -5);
    EXPECT_EQ(mulDiv(3, -3, 2), -5);
    EXPECT_EQ(mulDiv(7, 96, 72), 9);
    EXPECT_EQ(mulDiv(100000, 100000, 100000), 100000); // no overflow on the way
    EXPECT_EQ(mulDiv(1, 1, 0), -1);
    EXPECT_EQ(mulDiv(INT_MAX, 96, 72), -1) << "a result past the int range gives -1, as on Windows";
    EXPECT_EQ(mulDiv(INT_MIN, 1, 1), -1);
}

TEST(Fonts, SizesFromTheSettingsFileAtTheEndsOfTheIntRangeGiveUsableFonts)
{
    // INT_MAX / 96 * 72 points come to 2,147,483,616 pixels, just inside the int range, so the
    // limit on the pixel size has to catch them; INT_MAX points overflow in mulDiv instead.
    for (const int points : {INT_MAX, INT_MIN, INT_MAX / 96 * 72, -(INT_MAX / 96 * 72)}) {
        const int pixels = makeFont(QStringLiteral("ＭＳ 明朝"), points, true).pixelSize();
        EXPECT_GE(pixels, 1) << points;
        EXPECT_LE(pixels, maxFontPixelSize) << points;
    }
    // The positive counterpart of INT_MIN does not fit in an int, so a plain negation would
    // overflow.
    EXPECT_EQ(makeFontFromHeight(QStringLiteral("ＭＳ 明朝"), INT_MIN, true).pixelSize(), maxFontPixelSize);
}

} // namespace
