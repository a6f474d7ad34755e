/*
 * Checks the about box from outside, finding its child widgets by object name and reading their
 * text, geometry and focus. The first two tests build the box on the stack and never show it,
 * since text and layout can be read without a window on screen. The last two show it: one as a
 * plain window that a key press closes, the other through the modal call, where a callback set up
 * beforehand acts while the box is open.
 */
#include "dialogs/AboutBox.h"

#include "support/ModalDriver.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The search goes through the whole widget tree below w, so labels nested in the panel are found
// from the dialog itself.
template <typename T> T *part(const QWidget &w, const char *name)
{
    T *child = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

} // namespace

TEST(AboutBoxTest, ShowsTheProgramNameVersionAndOkButton)
{
    AboutBox about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("バージョン情報"));
    EXPECT_EQ(part<QLabel>(about, "nameLabel")->text(), QStringLiteral("ひそりエディタ"));
    // The two literals are joined by the preprocessor, so HEDIT_VERSION has to expand to a plain
    // string literal.
    EXPECT_EQ(part<QLabel>(about, "versionText")->text(), QStringLiteral("Ver " HEDIT_VERSION));
    // The text is spelled out here, so a change of version fails until this literal is changed
    // too.
    EXPECT_EQ(AboutBox::versionLabel(), QStringLiteral("Ver 1.0.0"));
    EXPECT_EQ(part<QPushButton>(about, "okButton")->text(), QStringLiteral("Ok"));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The design's client area is the least; the faces here may need more, and
// then every label must still show its whole text inside the panel.
TEST(AboutBoxTest, LaysOutEveryPartWithoutClipping)
{
    AboutBox about;
    EXPECT_GE(about.width(), 256);
    EXPECT_GE(about.height(), 105);
    EXPECT_EQ(about.minimumSize(), about.maximumSize()) << "a dialog border does not resize";

    auto *panel = part<QFrame>(about, "framePanel");
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(panel->width(), about.width());
    for (const char *name : {"nameLabel", "versionText", "iconLabel"}) {
        auto *label = part<QLabel>(about, name);
        EXPECT_EQ(label->parentWidget(), panel) << name;
        // A label's geometry is in its parent's coordinates, so it is compared with the panel's
        // rect(), not with its geometry().
        EXPECT_TRUE(panel->rect().contains(label->geometry())) << name;
        EXPECT_GE(label->width(), label->sizeHint().width()) << name;
        EXPECT_GE(label->height(), label->sizeHint().height()) << name;
    }
    auto *name = part<QLabel>(about, "nameLabel");
    auto *version = part<QLabel>(about, "versionText");
    auto *icon = part<QLabel>(about, "iconLabel");
    EXPECT_FALSE(name->geometry().intersects(version->geometry()));
    EXPECT_FALSE(name->geometry().intersects(icon->geometry()));
    EXPECT_FALSE(version->geometry().intersects(icon->geometry()));
    EXPECT_LE(icon->width(), 68);
    EXPECT_LE(icon->height(), 68);

    auto *ok = part<QPushButton>(about, "okButton");
    // bottom() is the last pixel row inside the panel: a panel 70 high at y 0 gives 69, and a
    // button at y 70 passes.
    EXPECT_GT(ok->y(), panel->geometry().bottom());
    EXPECT_TRUE(about.rect().contains(ok->geometry()));
    EXPECT_GE(ok->height(), ok->sizeHint().height());
    EXPECT_GE(ok->width(), ok->sizeHint().width());
}

TEST(AboutBoxTest, OkHasTheFocusAndClosesTheBox)
{
    QWidget owner;
    auto *about = new AboutBox(&owner);
    about->show();
    // Focus and key input depend on the window being up, so the test stops here if it never
    // appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(about));
    auto *ok = part<QPushButton>(*about, "okButton");
    EXPECT_TRUE(ok->hasFocus());

    // The spy must exist before the key press, because it counts only signals sent after it was
    // made.
    QSignalSpy accepted(about, &QDialog::accepted);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(about->isVisible());
    delete about;
}

TEST(AboutBoxTest, ShowModalRunsAboveItsOwnerAndFreesTheBox)
{
    QWidget owner;
    owner.show();
    QPointer<QWidget> seen;
    bool focused = false;
    // Set up before showModal, because the checks after that call rely on the box being closed by
    // then.
    onNextModal([&](QWidget *modal) {
        seen = modal;
        EXPECT_EQ(modal->parentWidget(), &owner);
        EXPECT_EQ(modal->windowTitle(), QStringLiteral("バージョン情報"));
        auto *ok = modal->findChild<QPushButton *>(QStringLiteral("okButton"));
        // On failure this leaves only the lambda; focused then stays false and the check after
        // showModal fails as well.
        ASSERT_NE(ok, nullptr);
        // Read before the click, which closes the box.
        focused = modal->focusWidget() == ok;
        ok->click();
    });
    AboutBox::showModal(&owner);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(seen.isNull()) << "the box is freed once closed";
    EXPECT_TRUE(owner.findChildren<AboutBox *>().isEmpty());
}
