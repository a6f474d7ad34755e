#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// A dialog font by its Windows face name (mapped to an IPA face by the font
// substitutions), with Japanese-capable faces after it. pixelHeight is the
// character height in pixels.
inline QFont dialogFont(const QString &face, int pixelHeight, bool fixedPitch = false)
{
    QFont font;
    QStringList families{face};
    if (fixedPitch)
        families << QStringLiteral("IPAMincho") << QStringLiteral("IPAGothic");
    families << QStringLiteral("IPAPGothic") << QStringLiteral("Noto Sans CJK JP");
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setFixedPitch(fixedPitch);
    return font;
}
