/*
 * Keeps the recent-files list in newest-first order and translates colours between table row,
 * stored name and value. One constant table backs all the colour lookups, so a row's position is
 * both its index and its priority when two rows share a value. A name goes through colorIndexOf to
 * a row and through colorFromIndex to a value; colorToName goes back by value.
 */
#include "settings/Settings.h"

#include "settings/HistoryMenuRules.h"

#include <array>

namespace {

struct ColorRow
{
    const char *name;
    Color value;
};

// The one colour table: the settings file's names, the dialog's list order
// (rows 0 to 43) and the values.
constexpr std::array<ColorRow, Settings::ColorRows> colorTable{{
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clLtGray", clLtGray},
    {"clDkGray", clDkGray},
    {"clWhite", clWhite},
    {"clNone", clNone},
    {"clDefault", clDefault},
}};

} // namespace

void Settings::addHistory(const QString &path)
{
    const qsizetype m = values.maxHistory;
    // With no positions to show there is nothing to record, and the removal
    // below would address the position before the first entry.
    if (m <= 0)
        return;
    // Run twice: first to find the old entry, then, after the removals, to see whether an equal
    // path is still listed.
    auto indexOf = [this, &path]() -> qsizetype {
        for (qsizetype i = 0; i < values.history.size(); ++i)
            if (sameHistoryPath(values.history[i], path))
                return i;
        return -1;
    };
    if (const qsizetype i = indexOf(); i >= 0)
        values.history.removeAt(i);
    // With m = 5 and six entries a to f, a new g drops e, the fifth, and gives g, a, b, c, d, f.
    if (values.history.size() > m)
        values.history.removeAt(m - 1);
    if (indexOf() < 0 && values.history.size() < m + 1)
        values.history.insert(0, path);
}

Color Settings::colorFromIndex(int index)
{
    // NoColorIndex (99) lies beyond the 45 rows, so an unknown name passed on from colorIndexOf
    // ends up as clDefault.
    if (index < 0 || index >= ColorRows)
        return clDefault;
    return colorTable[index].value;
}

// Duplicate values keep their own rows here: "clLtGray" gives 40 and "clSilver" 33, though
// colorToName writes both as "clSilver".
int Settings::colorIndexOf(const QString &name)
{
    for (int i = 0; i < ColorRows; ++i)
        if (name == QLatin1StringView(colorTable[i].name))
            return i;
    return NoColorIndex;
}

QString Settings::colorToName(Color color)
{
    // clDefault's row is only for reading; it is written in hexadecimal.
    for (int i = 0; i < ColorListRows; ++i)
        if (colorTable[i].value == color)
            return QLatin1StringView(colorTable[i].name);
    // Zero-padded to eight digits, so 0xABCDEF becomes "$00ABCDEF", a form
    // ProfileFile::parseInteger accepts.
    return QStringLiteral("$%1").arg(color, 8, 16, QChar(u'0')).toUpper();
}

QString Settings::colorNameAt(int index)
{
    // Row 44, clDefault, is still named here, although colorToName stops before it.
    if (index < 0 || index >= ColorRows)
        return QString();
    return QLatin1StringView(colorTable[index].name);
}
