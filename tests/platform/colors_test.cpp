/*
 * Checks how a 32-bit Color turns into the QColor that gets painted. Explicit values carry their
 * three components in the low bytes, system values have the top bit set and pick a palette entry,
 * and clNone and clDefault stand apart from both. The lookups run against a palette passed in or,
 * without one, against the application's palette, which one test swaps and then puts back.
 */
#include "platform/Colors.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

TEST(Colors, ExplicitColoursArePaintedExactly)
{
    struct Case { Color value; QColor expected; };
    const Case cases[] = {
        {0x00000000, QColor(0, 0, 0)},
        {0x000000FF, QColor(255, 0, 0)},       // clRed: red in the low byte
        {0x0000FF00, QColor(0, 255, 0)},
        {0x00FF0000, QColor(0, 0, 255)},       // clBlue
        {0x00123456, QColor(0x56, 0x34, 0x12)},
        {0x00FFFFFF, QColor(255, 255, 255)},
    };
    for (const Case &c : cases) {
        // Magenta is in none of the cases, so a result that wrongly fell back to the control's own
        // colour would not match. 0x00123456 gives red 0x56, green 0x34 and blue 0x12, and must
        // convert back to the same number.
        const QColor got = paintColor(c.value, QColor(Qt::magenta));
        EXPECT_EQ(got, c.expected) << std::hex << c.value;
        EXPECT_EQ(got.alpha(), 255);
        EXPECT_EQ(colorFromQColor(got), c.value);
    }
    EXPECT_EQ(rgbColor(0x56, 0x34, 0x12), 0x00123456u);
}

// A palette in which every role has a colour of its own, so a wrong row shows.
QPalette distinctPalette()
{
    QPalette p;
    // n runs on across the three groups, so the blue component alone tells all entries apart; the
    // first is (3, 7, 1). It has to stay at 255 or below, the limit of a QColor component.
    int n = 1;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int r = 0; r < QPalette::NColorRoles; ++r, ++n)
            p.setColor(g, QPalette::ColorRole(r), QColor(n * 3 % 256, n * 7 % 256, n));
    return p;
}

TEST(Colors, SystemColoursComeFromThePalette)
{
    const QPalette p = distinctPalette();
    struct Case { Color value; QPalette::ColorGroup group; QPalette::ColorRole role; };
    const Case cases[] = {
        {0x80000005, QPalette::Active, QPalette::Base},            // clWindow
        {0x80000008, QPalette::Active, QPalette::Text},            // clWindowText
        {0x8000000D, QPalette::Active, QPalette::Highlight},       // clHighlight
        {0x8000000E, QPalette::Active, QPalette::HighlightedText}, // clHighlightText
        {0x8000000F, QPalette::Active, QPalette::Button},          // clBtnFace
        {0x80000012, QPalette::Active, QPalette::ButtonText},      // clBtnText
        {0x80000011, QPalette::Disabled, QPalette::Text},          // clGrayText
        {0x80000017, QPalette::Active, QPalette::ToolTipText},     // clInfoText
        {0x80000018, QPalette::Active, QPalette::ToolTipBase},     // clInfoBk
        {0x80000007, QPalette::Active, QPalette::WindowText},      // clMenuText
    };
    for (const Case &c : cases)
        EXPECT_EQ(paintColor(c.value, QColor(), p), p.color(c.group, c.role)) << std::hex << c.value;

    // Every index of the table resolves to an opaque colour; beyond it the system gives black.
    for (int n = 0; n < syscolor::Count; ++n)
        EXPECT_EQ(paintColor(systemColorValue(n), QColor(), p).alpha(), 255) << n;
    EXPECT_EQ(paintColor(0x80000019, QColor(Qt::red), p), QColor(Qt::black));
    // The low byte is that of clWindow, but bit 16 is set too. A lookup that masked the value down
    // to its low byte would return Base instead of black.
    EXPECT_EQ(paintColor(0x80010005, QColor(Qt::red), p), QColor(Qt::black));
}

TEST(Colors, SystemColoursFollowTheApplicationPalette)
{
    // The application palette is shared by all tests in the process, so it is put back at the end.
    // The checks between are EXPECT, which carries on after a failure and still reaches that line.
    const QPalette saved = QApplication::palette();
    QPalette p = saved;
    p.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    QApplication::setPalette(p);
    EXPECT_EQ(paintColor(systemColorValue(syscolor::Window), QColor()), QColor(1, 2, 3));
    EXPECT_EQ(systemColor(syscolor::Window), QColor(1, 2, 3));
    QApplication::setPalette(saved);
}

TEST(Colors, NoneIsTransparentAndDefaultIsTheControlsOwn)
{
    EXPECT_EQ(paintColor(clNone, QColor(Qt::red)).alpha(), 0);
    EXPECT_EQ(paintColor(clDefault, QColor(Qt::red)), QColor(Qt::red));
    EXPECT_FALSE(paintColorOrDefault(clDefault).has_value());
    EXPECT_EQ(paintColorOrDefault(0x000000FF), QColor(Qt::red));
    // clNone yields a value, a fully transparent colour, while clDefault yields no value at all;
    // callers can tell "paint nothing" from "use your own".
    EXPECT_EQ(paintColorOrDefault(clNone)->alpha(), 0);
    EXPECT_FALSE(isSystemColor(clNone));
    EXPECT_FALSE(isSystemColor(clDefault));
    EXPECT_TRUE(isSystemColor(0x80000018));
}

} // namespace
