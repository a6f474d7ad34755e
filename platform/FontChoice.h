#pragma once

#include <QString>

// A font as the font dialog offers and returns it: the face name as the
// settings hold it and the size in points. No style or effects.
struct FontChoice
{
    QString name;
    int size = 0;

    friend bool operator==(const FontChoice &, const FontChoice &) = default;
};
