// What the control paints: the formatting rectangle bounds the lines shown.
#include "platform/richedit/RichEdit.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

const QRgb White = 0xFFFFFFFF;

// Whether any pixel of rows [from, to) differs from the background.
bool inkIn(const QImage &image, int from, int to)
{
    for (int row = std::max(0, from); row < std::min(to, image.height()); ++row)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, row) != White)
                return true;
    return false;
}

QImage renderViewport(TRichEdit &edit)
{
    QWidget *vp = edit.viewport();
    QImage image(vp->size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    vp->render(&image);
    return image;
}

// Three lines of tall letters (and descenders) that fill their cells.
const QString ThreeLines = QStringLiteral("gjpqy|ÉdlkhT\r\ngjpqy|ÉdlkhT\r\ngjpqy|ÉdlkhT");

struct Painted
{
    TRichEdit edit;
    int lineH = 0;
    explicit Painted(int clientHeight)
    {
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(12);
        edit.setFont(f);
        edit.setScrollBars(TScrollStyle::None);
        edit.setBackgroundColor(Qt::white);
        edit.setTextColor(Qt::black);
        edit.resize(300, clientHeight);
        edit.setText(ThreeLines);
        edit.show();
        lineH = edit.lineHeight();
    }
};

TEST(RichEditPaint, LinesThatDoNotFitTheRectangleAreNotShown)
{
    struct Case
    {
        const char *name;
        int bottomExtra; // rectangle bottom = lines * lineH + bottomExtra
        int lines;       // whole lines inside the rectangle
    };
    // As the strip sets it: one line and a little, the next line starting
    // inside the rectangle without fitting.
    for (const Case &c : {Case{"one line and a bit", 1, 1}, Case{"two lines and a bit", 3, 2},
                          Case{"exactly one line", 0, 1}}) {
        SCOPED_TRACE(c.name);
        Painted w(80);
        const int bottom = c.lines * w.lineH + c.bottomExtra;
        ASSERT_LT(bottom, w.edit.clientHeight());
        w.edit.setRect(3, 0, 300, bottom);
        const QImage image = renderViewport(w.edit);
        for (int line = 0; line < c.lines; ++line)
            EXPECT_TRUE(inkIn(image, line * w.lineH, (line + 1) * w.lineH)) << "line " << line;
        EXPECT_FALSE(inkIn(image, c.lines * w.lineH, image.height()));
    }
}

TEST(RichEditPaint, SelectionAndCaretOfAHiddenLineStayHidden)
{
    Painted w(80);
    w.edit.setRect(3, 0, 300, w.lineH + 1);
    w.edit.setFocus();
    // From the second line back into the first: the caret stays in view.
    w.edit.select(17, 2);
    w.edit.ScrollCaret();
    ASSERT_EQ(w.edit.firstVisibleLine(), 0);
    const QImage image = renderViewport(w.edit);
    EXPECT_FALSE(inkIn(image, w.lineH, image.height()));
    const QRgb active = w.edit.palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = w.edit.palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    bool highlighted = false;
    for (int x = 0; x < image.width() && !highlighted; ++x)
        highlighted = image.pixel(x, w.lineH / 2) == active || image.pixel(x, w.lineH / 2) == inactive;
    EXPECT_TRUE(highlighted) << "the selection shows on the first line";
}

TEST(RichEditPaint, TheClientEdgeCutsTheLastLineInPart)
{
    // The rectangle follows the client, which ends inside the second line.
    Painted w(0);
    w.edit.resize(300, w.lineH * 2);
    const int cut = w.edit.clientHeight();
    ASSERT_GT(cut, w.lineH);
    ASSERT_LT(cut, w.lineH * 2);
    const QImage image = renderViewport(w.edit);
    EXPECT_TRUE(inkIn(image, w.lineH, image.height()));
}

} // namespace
