#include "platform/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int LogicalDpi = 96;

// Names exactly as the settings hold them: full-width "ＭＳ", one ordinary space.
const QHash<QString, QStringList> &substitutionTable()
{
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("ＭＳ 明朝"), {QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")}},
        {QStringLiteral("ＭＳ ゴシック"), {QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP")}},
        {QStringLiteral("ＭＳ Ｐゴシック"), {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")}},
        {QStringLiteral("ＭＳ Ｐ明朝"), {QStringLiteral("IPAPMincho"), QStringLiteral("Noto Serif CJK JP")}},
        // No rounded face is installed: the proportional Noto sans face comes closest.
        {QStringLiteral("ＤＦＰPOP体"), {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic")}},
    };
    return table;
}

} // namespace

QStringList fontSubstitutesOf(const QString &windowsName)
{
    return substitutionTable().value(windowsName);
}

void installFontSubstitutions()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QHash<QString, QStringList> &table = substitutionTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        QFont::insertSubstitutions(it.key(), it.value());
}

namespace {

// Whether a face of that name (Latin or localised) is installed. The font
// database knows a face's other names only once it has been filled, which
// asking for the list does.
bool faceInstalled(const QString &name)
{
    QFontDatabase::families();
    return QFontDatabase::hasFamily(name);
}

} // namespace

QString listedFaceOf(const QString &name)
{
    if (name.isEmpty())
        return QString();
    QStringList candidates{name};
    candidates += QFont::substitutes(name);
    for (const QString &candidate : std::as_const(candidates)) {
        // Both the Latin and the localised names of a face are known to
        // the font database; the font it gives is spelled as listed.
        if (faceInstalled(candidate))
            return QFontInfo(QFont(candidate)).family();
    }
    return QString();
}

QString faceNameForSettings(const QString &listedFace)
{
    const QHash<QString, QStringList> &table = substitutionTable();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        for (const QString &face : it.value()) {
            if (face.compare(listedFace, Qt::CaseInsensitive) == 0)
                return face;
            if (faceInstalled(face) && QFontInfo(QFont(face)).family() == listedFace)
                return face;
        }
    }
    return listedFace;
}

int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    long long q = product / c;
    const long long r = product % c;
    // Round half away from zero.
    if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c)))
        q += ((product < 0) != (c < 0)) ? -1 : 1;
    // As Windows does when the result overflows; INT_MIN too, so that every
    // result can be negated.
    if (q > INT_MAX || q < -INT_MAX)
        return -1;
    return static_cast<int>(q);
}

int fontHeightFromSize(int points)
{
    return -mulDiv(points, LogicalDpi, 72);
}

int fontSizeFromHeight(int height)
{
    return -mulDiv(height, 72, LogicalDpi);
}

QFont makeFontFromHeight(const QString &name, int height, bool fixedPitch)
{
    QFont font(name);
    font.setFamilies({name});
    // Pixels, not points, so that the size does not move with the screen's resolution.
    font.setPixelSize(int(std::clamp<long long>(std::llabs(height), 1, maxFontPixelSize)));
    font.setFixedPitch(fixedPitch);
    if (fixedPitch)
        font.setStyleHint(QFont::TypeWriter);
    return font;
}

QFont makeFont(const QString &name, int sizeInPoints, bool fixedPitch)
{
    return makeFontFromHeight(name, fontHeightFromSize(sizeInPoints), fixedPitch);
}

int fontPixelHeight(const QFont &font)
{
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return -int(std::lround(font.pointSizeF() * LogicalDpi / 72.0));
}

int fontPointSize(const QFont &font)
{
    return fontSizeFromHeight(fontPixelHeight(font));
}
