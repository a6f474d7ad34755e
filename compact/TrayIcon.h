#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/PopupMenu.h"

#include <functional>

class TrayMessageReceiver;

// What the icon last asked of the notification area (the shell's record).
struct TrayIconRecord
{
    static constexpr quint32 Message = 0x01, IconFlag = 0x02, Tip = 0x04;
    quint32 recordSize = 88;
    quint32 iconId = 0;
    quint32 flags = 0;            // Message | IconFlag, with Tip when the tip is not empty
    quint32 callbackMessage = 0x4C8;
    QIcon iconPicture;
    QString tipText;
};

// An object without a window that keeps one icon in the desktop's notification
// area and turns its mouse messages into events and popup menus. It knows
// nothing of the editor. At most 100 exist at a time.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    enum class Button { Left, Right, Middle };
    // The shift state of a mouse event: only the button's own flag.
    enum ShiftFlag : unsigned { LeftButtonDown = 0x08, RightButtonDown = 0x10, MiddleButtonDown = 0x20 };
    using NotifyEvent = std::function<void(TrayIcon *sender)>;
    using MouseEvent = std::function<void(TrayIcon *sender, Button button, unsigned shift, int x, int y)>;
    using MouseMoveEvent = std::function<void(TrayIcon *sender, unsigned shift, int x, int y)>;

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

    NotifyEvent onClick;
    NotifyEvent onDoubleClick;
    MouseEvent onMouseDown;
    MouseMoveEvent onMouseMove;
    MouseEvent onMouseUp;

    quint32 iconId() const { return iconNumber; }
    bool isRegistered() const { return registered; }
    bool clickPending() const { return clickIsPending; }
    const TrayIconRecord &notifyData() const { return notifyRecord; }

    void updateNotifyIcon(Op op);

    // The number of tray icon objects that exist.
    static int count();

private:
    friend class TrayMessageReceiver;
    void iconChanged();
    // One mouse message of the notification area, at the pointer's place.
    void handleMessage(quint32 message, QPoint pointer);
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
    TrayIconRecord notifyRecord;
    bool clickIsPending = false;
    bool waitingForTray = false;
};
