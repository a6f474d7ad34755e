#include "platform/Colors.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace {

struct PaletteEntry
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Each system colour index and the palette colour that plays its part here.
constexpr std::array<PaletteEntry, syscolor::Count> SystemColorTable = {{
    {QPalette::Active, QPalette::Button},            // 0 scroll bar
    {QPalette::Active, QPalette::Dark},              // 1 desktop background
    {QPalette::Active, QPalette::Highlight},         // 2 active caption
    {QPalette::Inactive, QPalette::Highlight},       // 3 inactive caption
    {QPalette::Active, QPalette::Window},            // 4 menu
    {QPalette::Active, QPalette::Base},              // 5 window
    {QPalette::Active, QPalette::Shadow},            // 6 window frame
    {QPalette::Active, QPalette::WindowText},        // 7 menu text
    {QPalette::Active, QPalette::Text},              // 8 window text
    {QPalette::Active, QPalette::HighlightedText},   // 9 caption text
    {QPalette::Active, QPalette::Button},            // 10 active border
    {QPalette::Inactive, QPalette::Button},          // 11 inactive border
    {QPalette::Active, QPalette::Mid},               // 12 application work space
    {QPalette::Active, QPalette::Highlight},         // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},   // 14 highlighted text
    {QPalette::Active, QPalette::Button},            // 15 button face
    {QPalette::Active, QPalette::Dark},              // 16 button shadow
    {QPalette::Disabled, QPalette::Text},            // 17 grey (disabled) text
    {QPalette::Active, QPalette::ButtonText},        // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light},             // 20 button highlight
    {QPalette::Active, QPalette::Shadow},            // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},          // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},       // 23 tool-tip text
    {QPalette::Active, QPalette::ToolTipBase},       // 24 tool-tip background
}};

} // namespace

QColor systemColor(int index)
{
    return systemColor(index, QGuiApplication::palette());
}

QColor systemColor(int index, const QPalette &palette)
{
    if (index < 0 || index >= syscolor::Count)
        return QColor(Qt::black);
    const PaletteEntry &entry = SystemColorTable[std::size_t(index)];
    return palette.color(entry.group, entry.role);
}

QColor paintColor(Color color, const QColor &controlDefault)
{
    return paintColor(color, controlDefault, QGuiApplication::palette());
}

QColor paintColor(Color color, const QColor &controlDefault, const QPalette &palette)
{
    if (color == clDefault)
        return controlDefault;
    if (color == clNone)
        return QColor(Qt::transparent);
    if (isSystemColor(color)) {
        const Color index = color & ~clSystemColor;
        return systemColor(index < Color(syscolor::Count) ? int(index) : -1, palette);
    }
    // The high byte of an explicit colour selects nothing here: the low 24 bits are the colour.
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

std::optional<QColor> paintColorOrDefault(Color color)
{
    if (color == clDefault)
        return std::nullopt;
    return paintColor(color, QColor());
}

Color colorFromQColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return rgbColor(rgb.red(), rgb.green(), rgb.blue());
}
