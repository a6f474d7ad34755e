/*
 * Checks the arithmetic that turns outer window frames into client rectangles, centres them and
 * fits them into a work area, then applies it to a real widget.
 */
#include "platform/WindowFrame.h"

#include <QWidget>
#include <gtest/gtest.h>

TEST(WindowFrame, TheClientOfAnOuterFrameLiesInsideItsMargins)
{
    // icewm's frame: 5 at the sides and the bottom, 24 with the title bar.
    const QMargins icewm(5, 24, 5, 5);
    // x 200+5, y 100+24, width 500-5-5, height 400-24-5.
    EXPECT_EQ(clientForOuter(QRect(200, 100, 500, 400), icewm), QRect(205, 124, 490, 371));
    EXPECT_EQ(clientForOuter(QRect(-20, 0, 314, 167), QMargins()), QRect(-20, 0, 314, 167));
    // (1280-642)/2 is 319 and (800-504)/2 is 148. One pixel too large, as below, must still give
    // offset 0.
    EXPECT_EQ(centredIn(QRect(0, 0, 1280, 800), QSize(642, 504)), QPoint(319, 148));
    EXPECT_EQ(centredIn(QRect(100, 50, 200, 100), QSize(201, 101)), QPoint(100, 50));
}

TEST(WindowFrame, AFrameIsFittedIntoTheWorkArea)
{
    const QRect area(0, 0, 1280, 770);
    struct Case
    {
        QRect outer, fitted;
    };
    // Position gives way before size: 770-700 puts the second at y 70.
    const Case cases[] = {
        {QRect(319, 148, 642, 504), QRect(319, 148, 642, 504)},   // inside: unchanged
        {QRect(319, 148, 642, 700), QRect(319, 70, 642, 700)},    // reaches under the panel: moved up
        {QRect(-3, -19, 1290, 808), QRect(0, 0, 1280, 770)},      // larger: shrunk to the area
        {QRect(1000, 500, 400, 300), QRect(880, 470, 400, 300)},  // past the right and the bottom
        {QRect(-50, 10, 100, 100), QRect(0, 10, 100, 100)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fittedInto(area, c.outer), c.fitted) << c.outer.x() << "," << c.outer.y();
    // Height 480 is cut to 355 and y rises to 30; x stays, as 4+632 fits in 640.
    EXPECT_EQ(fittedInto(QRect(0, 30, 640, 355), QRect(4, -10, 632, 480)), QRect(4, 30, 632, 355))
        << "a top panel, a window taller than the area";
}

TEST(WindowFrame, AShownWindowIsPlacedByItsOuterFrameAtOnce)
{
    QWidget w;
    w.show();
    // Impossible margins, so an uncalled callback shows.
    QMargins frame(-1, -1, -1, -1);
    whenFramed(&w, [&](const QMargins &m) { frame = m; });
    EXPECT_EQ(frame, windowFrameMargins(&w)) << "a window manager that frames at once";
    setOuterGeometry(&w, QRect(30, 40, 300, 200), frame);
    EXPECT_EQ(w.frameGeometry(), QRect(30, 40, 300, 200));
}
