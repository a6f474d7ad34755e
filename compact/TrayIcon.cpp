#include "compact/TrayIcon.h"

#include "compact/CallbackWindow.h"
#include "compact/SingleClick.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/NotifyShell.h"
#include "platform/PlatformError.h"
#include "platform/PopupMenu.h"

#include <QGuiApplication>
#include <QList>
#include <QPair>
#include <QStyleHints>
#include <QWidget>

namespace {

const QString CannotRegister = QStringLiteral("タスクトレイにアイコンを登録できません。");
constexpr int MaxIcons = 100;
constexpr qsizetype MaxTipBytes = 62;

// Every icon component of the process with its id, in the order of creation.
QList<QPair<quint32, TTrayIcon *>> &iconRegistry()
{
    static QList<QPair<quint32, TTrayIcon *>> registry;
    return registry;
}

} // namespace

TTrayIcon *findRegisteredIcon(quint32 id)
{
    for (const auto &entry : iconRegistry()) {
        if (entry.first == id)
            return entry.second;
    }
    return nullptr;
}

TTrayIcon::TTrayIcon(QObject *owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("TrayIcon"));
    auto &registry = iconRegistry();
    if (registry.isEmpty()) {
        IconID = 1;
    } else {
        IconID = registry.last().first + 1;
        if (registry.size() >= MaxIcons)
            throw PlatformError(CannotRegister);
    }
    registry.append({IconID, this});
    TCallbackWindow::ensure(owner);
    NotifyData.uID = IconID;
}

TTrayIcon::~TTrayIcon()
{
    if (Registered)
        UpdateNotifyIcon(Op::Delete);
    auto &registry = iconRegistry();
    for (qsizetype i = 0; i < registry.size(); ++i) {
        if (registry[i].second == this) {
            registry.removeAt(i);
            break;
        }
    }
}

int TTrayIcon::count()
{
    return int(iconRegistry().size());
}

void TTrayIcon::UpdateNotifyIcon(Op op)
{
    NotifyData.hIcon = IconValue;
    NotifyData.szTip = TipHelpValue;
    NotifyData.uFlags = NotifyIconData::Message | NotifyIconData::IconFlag
        | (TipHelpValue.isEmpty() ? 0 : NotifyIconData::Tip);
    NotifyShellService &shell = notifyShell();
    switch (op) {
    case Op::Add: {
        if (!VisibleValue)
            return;
        const quint32 id = IconID;
        if (!shell.add(id, IconValue, TipHelpValue, [](quint32 i, quint32 message) {
                if (TCallbackWindow *w = TCallbackWindow::instance())
                    w->notify(i, message);
            })) {
            waitForTray();
            throw PlatformError(CannotRegister);
        }
        Registered = true;
        break;
    }
    case Op::Modify:
        if (!shell.modify(IconID, IconValue, TipHelpValue))
            throw PlatformError(CannotRegister);
        break;
    case Op::Delete:
        shell.remove(IconID);
        Registered = false;
        break;
    }
}

void TTrayIcon::waitForTray()
{
    if (WaitingForTray)
        return;
    WaitingForTray = true;
    notifyShell().waitForTray(this, [this] {
        WaitingForTray = false;
        // The icon is still wanted: it goes into the tray that has come. The
        // refusal was reported when it happened; a tray gone again at once
        // is waited for again, silently.
        if (VisibleValue && !Registered) {
            try {
                UpdateNotifyIcon(Op::Add);
            } catch (const PlatformError &) {
            }
        }
    });
}

void TTrayIcon::setVisible(bool visible)
{
    if (visible == VisibleValue)
        return;
    VisibleValue = visible && !IconValue.isNull();
    if (VisibleValue)
        UpdateNotifyIcon(Op::Add);
    else if (Registered)
        UpdateNotifyIcon(Op::Delete);
}

void TTrayIcon::setIcon(const QIcon &icon)
{
    if (icon.isNull()) {
        IconValue = QIcon();
        setVisible(false);
        return;
    }
    IconValue = icon;
    IconChanged();
}

void TTrayIcon::IconChanged()
{
    if (Registered)
        UpdateNotifyIcon(Op::Modify);
}

void TTrayIcon::setTipHelp(const QString &tip)
{
    const QString cut = cp932::cutToBytes(tip, MaxTipBytes).toString();
    if (cut == TipHelpValue)
        return;
    TipHelpValue = cut;
    if (Registered)
        UpdateNotifyIcon(Op::Modify);
}

void TTrayIcon::setEnabled(bool enabled)
{
    if (enabled == EnabledValue)
        return;
    EnabledValue = enabled;
    if (!enabled)
        ClickPending = false;
}

void TTrayIcon::setAnimateRate(int rate)
{
    AnimateRateValue = rate >= 100 ? rate : 100;
}

void TTrayIcon::setAnimateIcons(QObject *images)
{
    AnimateIconsRef = images;
}

void TTrayIcon::handleMessage(quint32 message, QPoint p)
{
    using namespace NotifyMessage;
    switch (message) {
    case MouseMove:
        if (OnMouseMove)
            OnMouseMove(this, 0, p.x(), p.y());
        break;
    case LButtonDown:
        if (LBMenu && AutoPopupValue)
            popupMenu(LBMenu, p);
        else if (OnMouseDown)
            OnMouseDown(this, Button::Left, ssLeft, p.x(), p.y());
        break;
    case LButtonUp:
        if (OnMouseUp)
            OnMouseUp(this, Button::Left, ssLeft, p.x(), p.y());
        else
            singleClickStep();
        break;
    case LButtonDblClk:
        ClickPending = true;
        if (OnDblClick)
            OnDblClick(this);
        break;
    case RButtonDown:
        if (RBMenu && AutoPopupValue)
            popupMenu(RBMenu, p);
        else if (OnMouseDown)
            OnMouseDown(this, Button::Right, ssRight, p.x(), p.y());
        break;
    case RButtonUp:
        if (OnMouseUp)
            OnMouseUp(this, Button::Right, ssRight, p.x(), p.y());
        break;
    case MButtonDown:
        if (OnMouseDown)
            OnMouseDown(this, Button::Middle, ssMiddle, p.x(), p.y());
        break;
    case MButtonUp:
        if (OnMouseUp)
            OnMouseUp(this, Button::Middle, ssMiddle, p.x(), p.y());
        break;
    default:
        break;
    }
}

void TTrayIcon::popupMenu(TPopupMenu *menu, QPoint at)
{
    // The owner comes forward first, so the menu closes when the user
    // clicks elsewhere.
    if (auto *form = qobject_cast<QWidget *>(parent()); form && form->isVisible()) {
        form->raise();
        form->activateWindow();
    }
    Application::processMessages();
    if (menu)
        menu->popup(at);
}

void TTrayIcon::singleClickStep()
{
    if (!OnClick) {
        ClickPending = false;
        return;
    }
    if (ClickPending) {
        ClickPending = false;
        return;
    }
    ClickPending = true;
    auto *worker = new TSingleClick(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    // The clicked icon is kept with its worker, so that several icons never
    // answer for each other.
    QPointer<TTrayIcon> clicked(this);
    connect(worker, &QThread::finished, TCallbackWindow::instance() ? static_cast<QObject *>(TCallbackWindow::instance()) : this,
            [clicked] {
                if (TCallbackWindow *w = TCallbackWindow::instance())
                    w->SingleClickDone(clicked);
                else if (clicked)
                    clicked->SingleClickDone();
            });
    worker->start();
}

void TTrayIcon::SingleClickDone()
{
    if (OnClick && ClickPending)
        OnClick(this);
    ClickPending = false;
}
