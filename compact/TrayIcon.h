#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/PopupMenu.h"

#include <functional>

class TCallbackWindow;

// What the icon last asked of the notification area (the shell's record).
struct NotifyIconData
{
    static constexpr quint32 Message = 0x01, IconFlag = 0x02, Tip = 0x04;
    quint32 cbSize = 88;
    quint32 uID = 0;
    quint32 uFlags = 0;            // Message | IconFlag, with Tip when the tip is not empty
    quint32 uCallbackMessage = 0x4C8;
    QIcon hIcon;
    QString szTip;
};

// A non-visual component that keeps one icon in the desktop's notification
// area and turns its mouse messages into events and popup menus. It knows
// nothing of the editor. At most 100 exist at a time.
class TTrayIcon : public QObject
{
    Q_OBJECT
public:
    enum class Button { Left, Right, Middle };
    // The shift state of a mouse event: only the button's own flag.
    enum ShiftFlag : unsigned { ssLeft = 0x08, ssRight = 0x10, ssMiddle = 0x20 };
    using NotifyEvent = std::function<void(TTrayIcon *sender)>;
    using MouseEvent = std::function<void(TTrayIcon *sender, Button button, unsigned shift, int x, int y)>;
    using MouseMoveEvent = std::function<void(TTrayIcon *sender, unsigned shift, int x, int y)>;

    enum class Op { Add, Modify, Delete };

    // Throws PlatformError "タスクトレイにアイコンを登録できません。" when 100
    // icons exist already.
    explicit TTrayIcon(QObject *owner);
    ~TTrayIcon() override;

    // Stored only: nothing here animates.
    QObject *AnimateIcons() const { return AnimateIconsRef; }
    void setAnimateIcons(QObject *images);
    int AnimateRate() const { return AnimateRateValue; }
    // Below 100 counts as 100.
    void setAnimateRate(int rate);
    bool AutoPopup() const { return AutoPopupValue; }
    void setAutoPopup(bool on) { AutoPopupValue = on; }
    bool Enabled() const { return EnabledValue; }
    // Switching it off drops a pending click.
    void setEnabled(bool enabled);
    QIcon Icon() const { return IconValue; }
    // A null icon takes a shown icon out of the area and clears Visible.
    void setIcon(const QIcon &icon);
    TPopupMenu *LBPopupMenu() const { return LBMenu; }
    void setLBPopupMenu(TPopupMenu *menu) { LBMenu = menu; }
    TPopupMenu *RBPopupMenu() const { return RBMenu; }
    void setRBPopupMenu(TPopupMenu *menu) { RBMenu = menu; }
    QString TipHelp() const { return TipHelpValue; }
    // Keeps at most 62 bytes of the text in the system's code page.
    void setTipHelp(const QString &tip);
    bool Visible() const { return VisibleValue; }
    // True adds the icon (only when there is a picture); false removes it.
    // Throws PlatformError when the area refuses the icon; Visible then
    // stays set but nothing is registered, and the icon is added once a
    // tray appears, if it is still wanted then.
    void setVisible(bool visible);

    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    MouseEvent OnMouseDown;
    MouseMoveEvent OnMouseMove;
    MouseEvent OnMouseUp;

    quint32 iconId() const { return IconID; }
    bool isRegistered() const { return Registered; }
    bool clickPending() const { return ClickPending; }
    const NotifyIconData &notifyData() const { return NotifyData; }

    void UpdateNotifyIcon(Op op);

    // The number of icon components that exist.
    static int count();

private:
    friend class TCallbackWindow;
    void IconChanged();
    // One mouse message of the notification area, at the pointer's place.
    void handleMessage(quint32 message, QPoint pointer);
    void popupMenu(TPopupMenu *menu, QPoint at);
    void singleClickStep();
    void waitForTray();
    void SingleClickDone();

    QPointer<QObject> AnimateIconsRef;
    int AnimateRateValue = 500;
    bool AutoPopupValue = true;
    bool EnabledValue = true;
    QIcon IconValue;
    QPointer<TPopupMenu> LBMenu;
    QPointer<TPopupMenu> RBMenu;
    QString TipHelpValue = QStringLiteral("TipHelp");
    bool VisibleValue = false;

    quint32 IconID = 0;
    bool Registered = false;
    NotifyIconData NotifyData;
    bool ClickPending = false;
    bool WaitingForTray = false;
};
