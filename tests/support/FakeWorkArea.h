#pragma once

#include "platform/WorkArea.h"

// A screen for tests (installed as workArea() while it lives): by default
// the 1280 x 800 screen with a 30-pixel panel at the bottom.
class FakeWorkArea : public WorkAreaService
{
public:
    explicit FakeWorkArea(const QRect &available = QRect(0, 0, 1280, 770),
                          const QSize &screen = QSize(1280, 800));
    ~FakeWorkArea() override;

    QRect available;
    QSize screen;

    // The desktop changes: a panel moved or the screen resized; the
    // program's listeners hear of it as from the real screen.
    void change(const QRect &newAvailable, const QSize &newScreen);

    QRect availableGeometry() const override { return available; }
    QSize screenSize() const override { return screen; }

private:
    WorkAreaService *previous;
};
