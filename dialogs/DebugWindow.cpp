#include "dialogs/DebugWindow.h"

#include "platform/Fonts.h"
#include "platform/WindowFrame.h"

#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Frame of a usual decorated window, used until the window system reports the real one.
constexpr QMargins assumedFrame(4, 23, 4, 4);

} // namespace

DebugWindow::DebugWindow(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("debugWindow"));
    setWindowTitle(QStringLiteral("デバック"));
    setFont(makeFontFromHeight(QStringLiteral("ＭＳ Ｐゴシック"), -12, false));

    textArea = new QPlainTextEdit(this);
    textArea->setObjectName(QStringLiteral("textArea"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textArea);

    resize(designSize.shrunkBy(assumedFrame));
}

bool DebugWindow::wanted(int debugLevel)
{
    return debugLevel > 1;
}

QPoint DebugWindow::placeFor(int mainWindowLeft)
{
    return {mainWindowLeft, 0};
}

DebugWindow *DebugWindow::openIfWanted(QWidget *mainWindow, int debugLevel)
{
    if (!wanted(debugLevel))
        return nullptr;
    auto *form = new DebugWindow(mainWindow);
    form->place = placeFor(mainWindow ? mainWindow->x() : 0);
    form->show();
    return form;
}

void DebugWindow::placeAt(const QPoint &topLeft)
{
    place = topLeft;
    if (framed) {
        setOuterGeometry(this, QRect(place, designSize), frame);
        return;
    }
    resize(designSize.shrunkBy(assumedFrame));
    setOuterGeometry(this, QRect(place, size()), QMargins());
}

void DebugWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (framed || event->spontaneous())
        return;
    // Until the window system has framed the window, a usual frame is
    // assumed; once the real one is known the outer frame is set exactly,
    // so the title bar stays on the screen.
    placeAt(place);
    whenFramed(this, [this](const QMargins &m) {
        framed = true;
        frame = m;
        placeAt(place);
    });
}
