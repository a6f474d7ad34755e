/*
 * A modal version box whose layout adapts to the fonts in use. The constructor sets colours, texts
 * and fonts first and calls layOut last, since the positions follow from the size hints. showModal
 * blocks its caller in exec() until Btn_OkClick accepts or the user closes the window. showEvent
 * then does what needs a shown window: it centres the box by its outer frame and puts the focus on
 * the button.
 */
#include "dialogs/AboutProc.h"

#include "platform/Fonts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

namespace {

// The box's design: client 256 x 105, a bordered panel over an Ok button.
constexpr int clientWidth = 256;
constexpr int clientHeight = 105;
constexpr int panelHeight = 82;
constexpr QRect nameRect(6, 6, 176, 24);
constexpr QRect iconRect(180, 5, 68, 68);
constexpr QRect versionRect(94, 32, 84, 16);
constexpr QRect okRect(90, 86, 75, 19);
constexpr int iconSize = 64;

// The box's face at a height in pixels (negative: character height).
QFont formFont(int height, bool bold)
{
    QFont font = makeFontFromHeight(QStringLiteral("ＭＳ Ｐゴシック"), height, false);
    font.setBold(bold);
    return font;
}

} // namespace

TAboutProc::TAboutProc(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint
                         | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutProc"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setFont(formFont(-12, false));
    setAutoFillBackground(true);
    QPalette face = palette();
    // Only the Window role changes, because that is the one autoFillBackground paints with; the
    // other colours of the palette stay.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    Ctl_Panel = new QFrame(this);
    Ctl_Panel->setObjectName(QStringLiteral("Ctl_Panel"));
    Ctl_Panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    Ctl_Panel->setLineWidth(1);
    Ctl_Panel->setAutoFillBackground(true);
    // The panel is a child and inherits the changed Window colour, so it needs a palette of its
    // own to stand out from the box.
    QPalette window = Ctl_Panel->palette();
    window.setColor(QPalette::Window, window.color(QPalette::Base));
    Ctl_Panel->setPalette(window);

    Lbl_Name = new QLabel(QStringLiteral("ひそりエディタ"), Ctl_Panel);
    Lbl_Name->setObjectName(QStringLiteral("Lbl_Name"));
    QFont nameFont = makeFontFromHeight(QStringLiteral("ＤＦＰPOP体"), -21, false);
    nameFont.setBold(true);
    Lbl_Name->setFont(nameFont);

    Img_Icon = new QLabel(Ctl_Panel);
    Img_Icon->setObjectName(QStringLiteral("Img_Icon"));
    Img_Icon->setAlignment(Qt::AlignCenter);
    QPixmap icon(QStringLiteral(":/icons/hedit.png"));
    // The window icon stands in when the resource gives no picture. Both may be empty, which is
    // why the next step tests again before scaling.
    if (icon.isNull())
        icon = windowIcon().pixmap(iconSize, iconSize);
    if (!icon.isNull())
        Img_Icon->setPixmap(icon.scaled(iconSize, iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    Lbl_SelfVer = new QLabel(versionLabel(), Ctl_Panel);
    Lbl_SelfVer->setObjectName(QStringLiteral("Lbl_SelfVer"));
    Lbl_SelfVer->setFont(formFont(-16, true));
    Lbl_SelfVer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Btn_Ok = new QPushButton(QStringLiteral("Ok"), this);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    // The default button also answers the Enter key, so the box can be closed without the mouse.
    Btn_Ok->setDefault(true);
    connect(Btn_Ok, &QPushButton::clicked, this, &TAboutProc::Btn_OkClick);

    // The last step of the setup: all five widgets must exist by now, as layOut uses each of them
    // without a null check.
    layOut();
    Btn_Ok->setFocus();
}

void TAboutProc::showModal(QWidget *owner)
{
    TAboutProc about(owner);
    // The result is not used, so Ok and the close button have the same effect for the caller.
    about.exec();
}

QString TAboutProc::versionLabel()
{
    // HEDIT_VERSION is pasted in by the compiler as an adjacent literal; a number without quotes
    // would not compile.
    return QStringLiteral("Ver " HEDIT_VERSION);
}

void TAboutProc::Btn_OkClick()
{
    accept();
}

// The design's places, grown where the faces installed here need more room than
// the original ones did: labels keep their left and right edges, the version
// label sits right under the name, and the panel and button move down as needed.
void TAboutProc::layOut()
{
    // The design lets the name reach 2 pixels into the icon; it stops short of it here.
    const int nameWidth = std::max(Lbl_Name->sizeHint().width(), iconRect.x() - 2 - nameRect.x());
    const int nameHeight = std::max(nameRect.height(), Lbl_Name->sizeHint().height());
    Lbl_Name->setGeometry(nameRect.x(), nameRect.y(), nameWidth, nameHeight);

    const int versionHeight = std::max(versionRect.height(), Lbl_SelfVer->sizeHint().height());
    const int versionWidth = std::max(versionRect.width(), Lbl_SelfVer->sizeHint().width());
    // Follows the name's real height: 24 pixels give 32, 28 pixels give 36.
    const int versionTop = std::max(versionRect.y(), nameRect.y() + nameHeight + 2);
    // Grows to the left only. The right edge is fixed at 94 + 84 = 178, so a text 90 pixels wide
    // starts at 88.
    Lbl_SelfVer->setGeometry(versionRect.right() + 1 - versionWidth, versionTop, versionWidth, versionHeight);

    Img_Icon->setGeometry(iconRect);

    const int contentBottom = std::max(versionTop + versionHeight, iconRect.bottom() + 1);
    // The 9 pixels are the design's space under the icon: 73 + 9 = 82. A version label ending at
    // 80 makes the panel 89 high.
    const int panel = std::max(panelHeight, contentBottom + 9);
    Ctl_Panel->setGeometry(0, 0, clientWidth, panel);

    const int okWidth = std::max(okRect.width(), Btn_Ok->sizeHint().width());
    const int okHeight = std::max(okRect.height(), Btn_Ok->sizeHint().height());
    // The difference 86 - 82 is the gap of 4 under the panel, which moves along when the panel
    // grows.
    const int okTop = panel + (okRect.y() - panelHeight);
    // Centring is used only for a widened button: (256 - 100) / 2 = 78 for one of 100 pixels,
    // while the design width keeps its left edge at 90.
    const int okLeft = okWidth == okRect.width() ? okRect.x() : (clientWidth - okWidth) / 2;
    Btn_Ok->setGeometry(okLeft, okTop, okWidth, okHeight);

    const int height = okHeight == okRect.height() ? clientHeight : okTop + okHeight + 4;
    setFixedSize(clientWidth, std::max(clientHeight, height));
}

void TAboutProc::centreOnScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen at all the box keeps the position it has.
    if (!screen)
        return;
    QRect frame = frameGeometry();
    // geometry() is the full screen area, taskbars included, so the centre is that of the whole
    // screen.
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
}

void TAboutProc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows requested by the program pass this test, so a restored window is not pulled back
    // to the centre.
    if (!event->spontaneous()) {
        centreOnScreen();
        Btn_Ok->setFocus();
    }
}
