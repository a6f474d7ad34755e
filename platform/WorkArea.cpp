#include "platform/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

class QtWorkArea final : public WorkAreaService
{
public:
    QRect availableGeometry() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    }
    QSize screenSize() const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().size() : QSize();
    }
};

WorkAreaService *installed = nullptr;

} // namespace

WorkAreaService &workArea()
{
    static QtWorkArea qtWorkArea;
    return installed ? *installed : qtWorkArea;
}

void setWorkArea(WorkAreaService *service)
{
    installed = service;
}
