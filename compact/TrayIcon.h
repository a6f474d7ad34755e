#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/PopupMenu.h"

#include <functional>

// An object without a window that keeps one icon in the desktop's notification
// area and turns the user's clicks on it into events and popup menus. It
// knows nothing of the editor. At most 100 exist at a time.
//
// A click arrives as Qt's activation reason, which stands for a press and the
// release after it: Trigger the left button, DoubleClick the second left
// press of a double click, Context the right button, MiddleClick the middle
// one. The desktop reports no pointer moves over the icon.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(TrayIcon *sender)>;
    // The button pressed or released, and the pointer's place on the screen.
    using MouseEvent = std::function<void(TrayIcon *sender, Qt::MouseButton button, QPoint pointer)>;

    enum class Op { Add, Modify, Delete };

    // Throws PlatformError "タスクトレイにアイコンを登録できません。" when 100
    // icons exist already.
    explicit TrayIcon(QObject *owner);
    ~TrayIcon() override;

    // Stored only: nothing here animates.
    QObject *animateIcons() const { return animateIconsValue; }
    void setAnimateIcons(QObject *images);
    int animateRate() const { return animateRateValue; }
    // Below 100 counts as 100.
    void setAnimateRate(int rate);
    bool autoPopup() const { return autoPopupValue; }
    void setAutoPopup(bool on) { autoPopupValue = on; }
    bool isEnabled() const { return enabledValue; }
    // Switching it off drops a pending click.
    void setEnabled(bool enabled);
    QIcon icon() const { return iconValue; }
    // A null icon takes a shown icon out of the area and clears Visible.
    void setIcon(const QIcon &icon);
    PopupMenu *leftButtonMenu() const { return leftMenu; }
    void setLeftButtonMenu(PopupMenu *menu) { leftMenu = menu; }
    PopupMenu *rightButtonMenu() const { return rightMenu; }
    void setRightButtonMenu(PopupMenu *menu) { rightMenu = menu; }
    QString tipHelp() const { return tipHelpValue; }
    // Keeps at most 62 bytes of the text in the system's code page.
    void setTipHelp(const QString &tip);
    bool isVisible() const { return visibleValue; }
    // True adds the icon (only when there is a picture); false removes it.
    // Throws PlatformError when the area refuses the icon; Visible then
    // stays set but nothing is registered, and the icon is added once a
    // tray appears, if it is still wanted then.
    void setVisible(bool visible);

    // A single left click, raised once the double-click time has passed
    // without a second click.
    void setOnClick(NotifyEvent handler) { onClick = std::move(handler); }
    void setOnDoubleClick(NotifyEvent handler) { onDoubleClick = std::move(handler); }
    // A press that opens no menu, and every release.
    void setOnMouseDown(MouseEvent handler) { onMouseDown = std::move(handler); }
    void setOnMouseUp(MouseEvent handler) { onMouseUp = std::move(handler); }

    quint32 iconId() const { return iconNumber; }
    bool isRegistered() const { return registered; }
    bool clickPending() const { return clickIsPending; }

    void updateNotifyIcon(Op op);

    // The number of tray icon objects that exist.
    static int count();

private:
    NotifyEvent onClick;
    NotifyEvent onDoubleClick;
    MouseEvent onMouseDown;
    MouseEvent onMouseUp;

    void iconChanged();
    // A click on the icon, with the pointer's place now.
    void handleActivation(QSystemTrayIcon::ActivationReason reason, QPoint pointer);
    void press(Qt::MouseButton button, QPoint pointer);
    void release(Qt::MouseButton button, QPoint pointer);
    void popupMenu(PopupMenu *menu, QPoint at);
    void singleClickStep();
    void waitForTray();
    void singleClickDone();

    QPointer<QObject> animateIconsValue;
    int animateRateValue = 500;
    bool autoPopupValue = true;
    bool enabledValue = true;
    QIcon iconValue;
    QPointer<PopupMenu> leftMenu;
    QPointer<PopupMenu> rightMenu;
    QString tipHelpValue = QStringLiteral("TipHelp");
    bool visibleValue = false;

    quint32 iconNumber = 0;
    bool registered = false;
    bool clickIsPending = false;
    // Runs once the double-click time (plus a little) has passed after a
    // left release, to tell a single click from a double one.
    QTimer singleClickTimer;
    bool waitingForTray = false;
};
