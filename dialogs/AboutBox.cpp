/*
 * Builds and shows a small modal version box of fixed size. The constructor creates a framed panel
 * with name, icon and version labels and an Ok button below it, then layOut places them from the
 * design rectangles and the widgets' size hints. showModal runs the box in its own event loop
 * until accept or the window's close button ends it. Each show made by the program goes through
 * showEvent, which centres the box and gives Ok the focus.
 */
#include "dialogs/AboutBox.h"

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
QFont dialogFont(int height, bool bold)
{
    QFont font = makeFontFromHeight(QStringLiteral("ＭＳ Ｐゴシック"), height, false);
    font.setBold(bold);
    return font;
}

} // namespace

AboutBox::AboutBox(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint
                         | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setFont(dialogFont(-12, false));
    setAutoFillBackground(true);
    QPalette face = palette();
    // A filled background is painted in the Window role, so the button colour is copied into that
    // role to give the box its dialog face.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    framePanel = new QFrame(this);
    framePanel->setObjectName(QStringLiteral("framePanel"));
    framePanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    framePanel->setLineWidth(1);
    framePanel->setAutoFillBackground(true);
    QPalette window = framePanel->palette();
    // The panel would otherwise take over the box's button colour; with Base as its Window colour
    // it looks like a text field's background.
    window.setColor(QPalette::Window, window.color(QPalette::Base));
    framePanel->setPalette(window);

    nameLabel = new QLabel(QStringLiteral("ひそりエディタ"), framePanel);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    QFont nameFont = makeFontFromHeight(QStringLiteral("ＤＦＰPOP体"), -21, false);
    nameFont.setBold(true);
    nameLabel->setFont(nameFont);

    iconLabel = new QLabel(framePanel);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setAlignment(Qt::AlignCenter);
    QPixmap icon(QStringLiteral(":/icons/hedit.png"));
    // Falls back to the window's own icon when the resource can't be loaded; if that is empty too,
    // the label simply stays blank.
    if (icon.isNull())
        icon = windowIcon().pixmap(iconSize, iconSize);
    if (!icon.isNull())
        iconLabel->setPixmap(icon.scaled(iconSize, iconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    versionText = new QLabel(versionLabel(), framePanel);
    versionText->setObjectName(QStringLiteral("versionText"));
    versionText->setFont(dialogFont(-16, true));
    versionText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    okButton = new QPushButton(QStringLiteral("Ok"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &AboutBox::closeBox);

    // Has to come after the fonts and texts are set, because layOut reads the size hints that
    // depend on them.
    layOut();
    okButton->setFocus();
}

void AboutBox::showModal(QWidget *owner)
{
    // A local object, so the box is destroyed on leaving the function, whichever way exec() ends.
    AboutBox about(owner);
    about.exec();
}

QString AboutBox::versionLabel()
{
    // The two literals are joined at compile time, so HEDIT_VERSION must be a string literal.
    return QStringLiteral("Ver " HEDIT_VERSION);
}

void AboutBox::closeBox()
{
    accept();
}

// The design's places, grown where the faces installed here need more room than
// the original ones did: labels keep their left and right edges, the version
// label sits right under the name, and the panel and button move down as needed.
void AboutBox::layOut()
{
    // The design lets the name reach 2 pixels into the icon; it stops short of it here.
    const int nameWidth = std::max(nameLabel->sizeHint().width(), iconRect.x() - 2 - nameRect.x());
    // The hint can only enlarge the design's 24 pixels, never shrink them.
    const int nameHeight = std::max(nameRect.height(), nameLabel->sizeHint().height());
    nameLabel->setGeometry(nameRect.x(), nameRect.y(), nameWidth, nameHeight);

    const int versionHeight = std::max(versionRect.height(), versionText->sizeHint().height());
    const int versionWidth = std::max(versionRect.width(), versionText->sizeHint().width());
    // With the design height this gives 6 + 24 + 2 = 32, the design's own top; a name 30 pixels
    // high pushes the version down to 38.
    const int versionTop = std::max(versionRect.y(), nameRect.y() + nameHeight + 2);
    // right() is the last pixel inside the rectangle, hence the + 1: the edge stays at 178. A
    // width of 84 starts at 94, a width of 100 at 78.
    versionText->setGeometry(versionRect.right() + 1 - versionWidth, versionTop, versionWidth, versionHeight);

    iconLabel->setGeometry(iconRect);

    // The icon ends at 73, and 73 + 9 gives the design's 82, so the panel grows only when the
    // version label reaches below the icon.
    const int contentBottom = std::max(versionTop + versionHeight, iconRect.bottom() + 1);
    const int panel = std::max(panelHeight, contentBottom + 9);
    framePanel->setGeometry(0, 0, clientWidth, panel);

    const int okWidth = std::max(okRect.width(), okButton->sizeHint().width());
    const int okHeight = std::max(okRect.height(), okButton->sizeHint().height());
    // Keeps the design's gap of 4 pixels between panel and button: a panel of 90 puts the button
    // at 94.
    const int okTop = panel + (okRect.y() - panelHeight);
    // The design's left edge of 90 holds for a 75-pixel button; a wider one is centred, so 86
    // pixels start at 85.
    const int okLeft = okWidth == okRect.width() ? okRect.x() : (clientWidth - okWidth) / 2;
    okButton->setGeometry(okLeft, okTop, okWidth, okHeight);

    const int height = okHeight == okRect.height() ? clientHeight : okTop + okHeight + 4;
    setFixedSize(clientWidth, std::max(clientHeight, height));
}

void AboutBox::centreOnScreen()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame rectangle includes the title bar, and move() also places the frame, so the whole
    // window is centred and not just its client area.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
}

void AboutBox::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window; skipping them leaves a box the user has moved where it is.
    if (!event->spontaneous()) {
        centreOnScreen();
        okButton->setFocus();
    }
}
