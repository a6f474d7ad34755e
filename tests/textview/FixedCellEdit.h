#pragma once

#include "textview/TextEdit.h"

#include <QFontMetricsF>
#include <cmath>

// A control with a Japanese font at 16 pixels (kerning off, as the control
// lays out) and, for `columns` > 0, word wrap at a rectangle that many
// half-width cells wide, so tests can speak of columns.
struct FixedCellEdit
{
    TextEdit edit;
    double cell = 0;
    int height;

    explicit FixedCellEdit(int columns = 0, int clientHeight = 300)
        : height(clientHeight)
    {
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(16);
        edit.setFont(f);
        edit.resize(400, height);
        QFont nk = f;
        nk.setKerning(false);
        cell = QFontMetricsF(nk).horizontalAdvance(QChar(u' '));
        if (columns > 0) {
            edit.setWordWrap(true);
            wrapAt(columns);
        }
    }
    void wrapAt(int columns)
    {
        edit.setRect(3, 0, 3 + int(std::ceil(columns * cell)), height);
    }
};
