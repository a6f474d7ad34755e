/*
 * Checks, with QClipboard as the independent view, that setting text drops the other formats and
 * that a clipboard without text reads as empty.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>

TEST(Clipboard, SettingTextReplacesEveryOtherFormat)
{
    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<b>太字</b>"));
    rich->setData(QStringLiteral("application/x-other"), "x");
    // The clipboard takes ownership of the data, so the test must not delete it.
    QGuiApplication::clipboard()->setMimeData(rich);

    setClipboardText(QStringLiteral("一行目\r\n二行目"));
    ASSERT_TRUE(clipboardHasText());
    EXPECT_EQ(clipboardText(), QStringLiteral("一行目\r\n二行目"));
    // Asks Qt directly, since the text functions cannot reveal leftover formats.
    const QMimeData *now = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(now, nullptr);
    EXPECT_FALSE(now->hasHtml());
    EXPECT_FALSE(now->hasFormat(QStringLiteral("application/x-other")));
}

TEST(Clipboard, NoTextWhenOnlyOtherFormatsAreThere)
{
    auto *image = new QMimeData;
    image->setData(QStringLiteral("image/png"), "png");
    QGuiApplication::clipboard()->setMimeData(image);
    EXPECT_FALSE(clipboardHasText());
    EXPECT_TRUE(clipboardText().isEmpty());
}
