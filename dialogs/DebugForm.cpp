#include "dialogs/DebugForm.h"

#include "platform/Fonts.h"

#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Frame of a usual decorated window, used until the window system reports the real one.
constexpr QMargins assumedFrame(4, 23, 4, 4);

} // namespace

TDebugForm::TDebugForm(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral("デバック"));
    setFont(makeFontFromHeight(QStringLiteral("ＭＳ Ｐゴシック"), -12, false));

    Ed_DebugMemo = new QPlainTextEdit(this);
    Ed_DebugMemo->setObjectName(QStringLiteral("Ed_DebugMemo"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Ed_DebugMemo);

    resize(designSize.shrunkBy(assumedFrame));
}

bool TDebugForm::wanted(int debugLevel)
{
    return debugLevel > 1;
}

QPoint TDebugForm::placeFor(int mainWindowLeft)
{
    return {mainWindowLeft, 0};
}

TDebugForm *TDebugForm::openIfWanted(QWidget *mainWindow, int debugLevel)
{
    if (!wanted(debugLevel))
        return nullptr;
    auto *form = new TDebugForm(mainWindow);
    form->move(placeFor(mainWindow ? mainWindow->x() : 0));
    form->show();
    return form;
}

// Once the window system has framed the window, size it so that the frame and
// client together have the design's outer size.
void TDebugForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (sized)
        return;
    const QRect frame = frameGeometry();
    const QRect client = geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    if (margins.isNull())
        return;
    sized = true;
    resize(designSize.shrunkBy(margins));
}
