// What the control paints: the formatting rectangle bounds the lines shown.
#include "textview/TextEdit.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QPaintEvent>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Fully opaque white: pixel() on a Format_RGB32 image reports alpha as 0xFF, so a background pixel
// compares equal to this value exactly.
const QRgb White = 0xFFFFFFFF;

// Whether any pixel of rows [from, to) differs from the background.
bool inkIn(const QImage &image, int from, int to)
{
    // The range is clamped to the image, so rows past the bottom count as free of ink and an empty
    // range gives false. A caller that expects false has to make sure that the range holds some
    // rows.
    for (int row = std::max(0, from); row < std::min(to, image.height()); ++row)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, row) != White)
                return true;
    return false;
}

QImage renderViewport(TextEdit &edit)
{
    QWidget *vp = edit.viewport();
    QImage image(vp->size(), QImage::Format_RGB32);
    // Magenta is neither the background nor a text colour of these tests, so a pixel the paint
    // left alone would count as ink or as a difference instead of passing for background.
    image.fill(Qt::magenta);
    vp->render(&image);
    return image;
}

// Three lines of tall letters (and descenders) that fill their cells.
const QString ThreeLines = QStringLiteral("gjpqy|ÉdlkhT\r\ngjpqy|ÉdlkhT\r\ngjpqy|ÉdlkhT");

// The control in a fixed state: 12-pixel font, black on white, no word-wrap call and three equal
// lines. Tests turn line numbers into pixel rows by multiplying with lineH, which holds while the
// view is scrolled to the top.
struct Painted
{
    TextEdit edit;
    int lineH = 0;
    explicit Painted(int clientHeight)
    {
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(12);
        edit.setFont(f);
        // Without bars the height given by the caller is not reduced by a horizontal one, and a
        // line starts and ends where the tests compute it.
        edit.setScrollBars(ScrollBars::None);
        edit.setBackgroundColor(Qt::white);
        edit.setTextColor(Qt::black);
        edit.resize(300, clientHeight);
        edit.setText(ThreeLines);
        edit.show();
        // Read last, since the line height depends on the font set above.
        lineH = edit.lineHeight();
    }
};

// Sets a rectangle lower than the client and looks for ink on both sides of its last whole line.
// With a line height of 12, the case of two lines and a bit has its bottom at 2 * 12 + 3 = 27:
// rows 0 to 23 must hold ink line by line, and everything from row 24 down must stay white.
TEST(TextEditPaint, LinesThatDoNotFitTheRectangleAreNotShown)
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
        // Keeps the check below from being empty: the client must reach past the rectangle, so
        // there are rows where a line wrongly shown would leave ink.
        ASSERT_LT(bottom, w.edit.clientHeight());
        w.edit.setRect(3, 0, 300, bottom);
        const QImage image = renderViewport(w.edit);
        for (int line = 0; line < c.lines; ++line)
            EXPECT_TRUE(inkIn(image, line * w.lineH, (line + 1) * w.lineH)) << "line " << line;
        EXPECT_FALSE(inkIn(image, c.lines * w.lineH, image.height()));
    }
}

// Hidden lines must leave no trace through the highlight or the caret either, as both are painted
// apart from the letters. Any colour but white below the first line fails the test.
TEST(TextEditPaint, SelectionAndCaretOfAHiddenLineStayHidden)
{
    Painted w(80);
    w.edit.setRect(3, 0, 300, w.lineH + 1);
    w.edit.setFocus();
    // From the second line back into the first: the caret stays in view.
    w.edit.select(17, 2);
    w.edit.scrollCaret();
    // Each line has 12 characters and a two-character break, so the second starts at 14 and the
    // selection runs from its column 3 back to column 2 of the first. Had the view scrolled, row 0
    // would belong to another line and the pixel checks below would look at the wrong one.
    ASSERT_EQ(w.edit.firstVisibleLine(), 0);
    const QImage image = renderViewport(w.edit);
    EXPECT_FALSE(inkIn(image, w.lineH, image.height()));
    // Which of the two colours is painted depends on whether the window is active, which this test
    // does not arrange, so either one counts.
    const QRgb active = w.edit.palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = w.edit.palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    bool highlighted = false;
    for (int x = 0; x < image.width() && !highlighted; ++x)
        highlighted = image.pixel(x, w.lineH / 2) == active || image.pixel(x, w.lineH / 2) == inactive;
    EXPECT_TRUE(highlighted) << "the selection shows on the first line";
}

TEST(TextEditPaint, TheClientEdgeCutsTheLastLineInPart)
{
    // The rectangle follows the client, which ends inside the second line.
    Painted w(0);
    // The wanted height depends on the line height, which is known only once the control exists,
    // hence the construction with height 0 and the resize after it.
    w.edit.resize(300, w.lineH * 2);
    const int cut = w.edit.clientHeight();
    // The two bounds make sure that the client ends inside the second line. At exactly one or two
    // line heights there would be no cut line to look at.
    ASSERT_GT(cut, w.lineH);
    ASSERT_LT(cut, w.lineH * 2);
    const QImage image = renderViewport(w.edit);
    EXPECT_TRUE(inkIn(image, w.lineH, image.height()));
}

// The region the viewport is asked to paint.
class PaintSpy : public QObject
{
public:
    QRegion painted;
    // The region of each paint event is added to the earlier ones, so several repaints end up as
    // one union. Returning false lets the event go on to the viewport, which still paints itself.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

QRegion paintedAfter(TextEdit &edit, const std::function<void()> &change)
{
    PaintSpy spy;
    // Paints still pending from earlier steps are delivered before the spy is installed; otherwise
    // they would be counted as caused by the change.
    QApplication::processEvents();
    edit.viewport()->installEventFilter(&spy);
    change();
    // An update is only queued by the change and reaches the viewport as a paint event here.
    // Without this turn of the event loop the region would come back empty.
    QApplication::processEvents();
    edit.viewport()->removeEventFilter(&spy);
    return spy.painted;
}

TEST(TextEditPaint, ASelectionChangeRepaintsTheLinesItTouches)
{
    Painted w(200);
    QString text;
    for (int i = 0; i < 100; ++i)
        text += QStringLiteral("line %1\r\n").arg(i, 2, 10, QLatin1Char('0'));
    w.edit.setText(text);
    const int lineH = w.lineH;
    // The band of a line counted from the top of the view, so it fits line numbers only as long as
    // the first visible line is 0. It is not used after the scroll below.
    auto rowBand = [&](int row) { return QRect(0, row * lineH, w.edit.viewport()->width(), lineH); };
    const qsizetype line3 = w.edit.lineIndex(3), line5 = w.edit.lineIndex(5);

    // Onto line 3: line 0 (the caret before) and line 3 are repainted.
    QRegion r = paintedAfter(w.edit, [&] { w.edit.select(line3, line3 + 4); });
    EXPECT_TRUE(r.contains(rowBand(0)));
    EXPECT_TRUE(r.contains(rowBand(3)));
    // From line 3 to line 5: the old highlight is taken away, the new shown.
    r = paintedAfter(w.edit, [&] { w.edit.select(line5, line5 + 4); });
    EXPECT_TRUE(r.contains(rowBand(3)));
    EXPECT_TRUE(r.contains(rowBand(5)));
    // From line 5 to far below the view: line 5 loses its highlight.
    const qsizetype far = w.edit.lineIndex(90);
    r = paintedAfter(w.edit, [&] { w.edit.select(far, far + 4); });
    EXPECT_TRUE(r.contains(rowBand(5)));
    // Far below to farther below: nothing in view changes.
    r = paintedAfter(w.edit, [&] { w.edit.select(far + 10, far + 12); });
    EXPECT_TRUE(r.isEmpty());
    // Scrolling to it paints the view; scrolling again changes nothing.
    r = paintedAfter(w.edit, [&] { w.edit.scrollCaret(); });
    EXPECT_FALSE(r.isEmpty());
    EXPECT_GT(w.edit.firstVisibleLine(), 70);
    r = paintedAfter(w.edit, [&] { w.edit.scrollCaret(); });
    EXPECT_TRUE(r.isEmpty());
    // The picture matches: exactly one line shows the highlight.
    const QImage image = renderViewport(w.edit);
    const QRgb inactive = w.edit.palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    const QRgb active = w.edit.palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int highlightedRows = 0;
    // Whole rows only, each sampled along its middle pixel row. A row cut by the bottom edge is
    // left out, since its middle may lie outside the image.
    for (int row = 0; (row + 1) * lineH <= image.height(); ++row) {
        bool lit = false;
        for (int x = 0; x < image.width() && !lit; ++x) {
            const QRgb c = image.pixel(x, row * lineH + lineH / 2);
            lit = c == inactive || c == active;
        }
        highlightedRows += lit ? 1 : 0;
    }
    EXPECT_EQ(highlightedRows, 1);
}

// A row far longer than the window: mixed widths, tabs, a surrogate pair
// and an escape before the part in view, so the columns passed over sum up
// as the layout sums them.
QString longRow(int repeats)
{
    QString unit = QStringLiteral("abcあいう\tｶﾀｶﾅ漢字 ");
    // Appended as single code units: the first two form one surrogate pair, and the last is a low
    // surrogate with no high one before it. The unit is thus 14 + 3 = 17 units long, and 3000
    // repeats make 51,000.
    unit += QChar(0xD83D);
    unit += QChar(0xDE00);
    unit += QChar(0xDC81);
    QString row;
    for (int i = 0; i < repeats; ++i)
        row += unit;
    return row;
}

// The highlighted columns of one pixel row: [first, last + 1), or -1, -1.
std::pair<int, int> highlightSpan(const QImage &image, int y, QRgb highlight)
{
    // Only the outermost matches are kept, so a gap inside the highlight, such as a glyph crossing
    // the pixel row, does not shorten the span.
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == highlight) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last < 0 ? -1 : last + 1};
}

// Compares three ways of turning a column into a place: the caret position, the painted highlight
// and the hit test of a click. Columns deep in the row show whether an error adds up on the way
// there; column 7 is the check near the start.
TEST(TextEditPaint, FarAlongALongRowTheTextTheCaretAndTheMouseAgree)
{
    Painted w(80);
    const QString row = longRow(3000); // about 50,000 characters
    w.edit.setText(row + QStringLiteral("\r\nnext"));
    w.edit.setFocus();
    const QRgb active = w.edit.palette().color(QPalette::Active, QPalette::Highlight).rgb();
    // No chosen column or its successor splits the surrogate pair. With 17 units per repeat, 30001
    // and the fourth from the end both fall on offset 13, the space before the pair, and 7 is the
    // first character after the tab.
    for (const qsizetype col : {qsizetype(30001), qsizetype(row.size() - 4), qsizetype(7)}) {
        SCOPED_TRACE(col);
        // Where the caret model puts the column and the one after it.
        w.edit.setSelStart(col + 1);
        // Scrolling happens with the caret on the later column, and only once. The position of the
        // earlier column is then read without scrolling again, so both x values and the picture
        // below share one scroll offset.
        w.edit.scrollCaret();
        const int after = w.edit.caretPos().x();
        w.edit.setSelStart(col);
        const int before = w.edit.caretPos().x();
        ASSERT_GE(before, 0);
        ASSERT_GT(after, before);
        ASSERT_LT(after, w.edit.clientWidth());
        // The one selected character is painted just there.
        w.edit.select(col, col + 1);
        const QImage image = renderViewport(w.edit);
        // The line's top pixel row: the highlight, above the glyphs.
        const auto [first, end] = highlightSpan(image, 0, active);
        EXPECT_NEAR(first, before, 1);
        EXPECT_NEAR(end, after, 1);
        // Text is painted beside it.
        bool ink = false;
        // Two pixels on each side of the span are skipped, because the highlight is not white
        // either and would count as ink.
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = (x < first - 2 || x > end + 2) && image.pixel(x, w.lineH / 2) != White;
        EXPECT_TRUE(ink);
        // A click in its middle puts the caret before it.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF((first + end) / 2.0 - 1, w.lineH / 2.0),
                          QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.edit.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF((first + end) / 2.0 - 1, w.lineH / 2.0),
                            QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // The press is closed by a release with no button held, so no drag is left open when the
        // next column is tried.
        QApplication::sendEvent(w.edit.viewport(), &release);
        EXPECT_EQ(w.edit.caretPosition(), col);
    }
}

// Whatever the control remembers about positions along a row must be brought up to date by an
// edit. A second control that gets the final text in one go has nothing remembered from before and
// serves as the reference.
TEST(TextEditPaint, AfterAnEditFarAlongALongRowTheCaretStandsWhereAFreshLayoutPutsIt)
{
    struct Edit
    {
        const char *name;
        // The text from the first position up to the second is replaced. Equal ends make it an
        // insertion, and an empty text makes it a deletion.
        qsizetype from, to;
        QString text;
    };
    const QString row = longRow(3000);
    for (const Edit &e : {Edit{"a character typed", 30000, 30000, QStringLiteral("x")},
                          Edit{"a tab typed", 20000, 20000, QStringLiteral("\t")},
                          Edit{"characters deleted", 25000, 25010, QString()},
                          Edit{"a break typed", 26000, 26000, QStringLiteral("\r\n")},
                          Edit{"an edit on the next line", qsizetype(row.size()) + 2, qsizetype(row.size()) + 2, QStringLiteral("\t")}}) {
        SCOPED_TRACE(e.name);
        Painted w(80);
        w.edit.setText(row + QStringLiteral("\r\nnext"));
        // Positions along the row are known far on before the edit.
        for (const qsizetype p : {qsizetype(40000), qsizetype(10000)}) {
            // Going to 40000 first and then back to 10000 has the control work out places both
            // beyond and before the edits, which lie between 20000 and 30000 except for the one on
            // the next line.
            w.edit.setSelStart(p);
            w.edit.scrollCaret();
        }
        w.edit.select(e.from, e.to);
        w.edit.setSelText(e.text);
        const QString text = w.edit.text();
        Painted fresh(80);
        fresh.edit.setText(text);
        // Positions on both sides of the edit: 5000 lies before all of them, and the last two lie
        // after those inside the row. After the typed break they belong to a new line, so the
        // vertical position is compared too.
        for (const qsizetype p : {qsizetype(5000), e.from, e.from + 1, qsizetype(35000), qsizetype(45000)}) {
            SCOPED_TRACE(p);
            w.edit.setSelStart(p);
            w.edit.scrollCaret();
            fresh.edit.setSelStart(p);
            fresh.edit.scrollCaret();
            QCoreApplication::processEvents(); // the bars follow the view at the next turn
            // The scroll offsets differ with the way there; the caret's
            // place along the row does not.
            EXPECT_EQ(w.edit.caretPos().x() + w.edit.horizontalScrollBar()->value(),
                      fresh.edit.caretPos().x() + fresh.edit.horizontalScrollBar()->value());
            EXPECT_EQ(w.edit.caretPos().y(), fresh.edit.caretPos().y());
        }
    }
}

void sendKey(QWidget &w, Qt::Key key, const QString &text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // sendEvent runs the handler before it returns, so the text has changed when this function
    // ends. The repaint is still pending until events are processed. The text argument carries the
    // character to type, which is why a key code of Key_unknown will do for a kanji.
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(&w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(&w, &release);
}

// A window of wrapped lines of mixed widths, shown and focused (the caret
// is painted), its caret not blinking unless a case asks for it.
struct ShownEdit
{
    TextEdit edit;
    int lineH = 0;
    ShownEdit()
    {
        // A flash time of 0 turns blinking off. It is set before the control gets the focus, so
        // the caret cannot vanish between two pictures that are to be compared.
        QApplication::setCursorFlashTime(0);
        QFont f(QStringLiteral("IPAGothic"));
        f.setPixelSize(12);
        edit.setFont(f);
        edit.setBackgroundColor(Qt::white);
        edit.setTextColor(Qt::black);
        edit.resize(240, 160);
        edit.setWordWrap(true);
        QString text;
        for (int i = 0; i < 40; ++i) {
            text += QStringLiteral("%1 行の文字 text ｶﾀｶﾅ").arg(i);
            // Every third line is too long for the width of 240 and wraps, so line indexes, which
            // count rows on screen, and logical lines drift apart from the first line on.
            if (i % 3 == 0)
                text += QStringLiteral(" とても長い行は折り返して何行にもなりますので wrapped over rows");
            text += QStringLiteral("\r\n");
        }
        edit.setText(text);
        edit.setMaxLength(1000000);
        edit.show();
        // A widget has the focus only while its window is the active one; the caret and the active
        // highlight colour depend on it.
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        QApplication::processEvents();
        lineH = edit.lineHeight();
    }
    // The flash time belongs to the whole application, not to this control, so it is set again for
    // the tests that follow.
    ~ShownEdit() { QApplication::setCursorFlashTime(1000); }
    // What the window shows now: the viewport's part of what was painted
    // into the window so far, each repaint only of what it was asked for.
    QImage shown()
    {
        QWidget *vp = edit.viewport();
        // Reads back the window itself without asking for a new paint, so a region that should
        // have been updated but was not still shows its old pixels.
        const QImage window = edit.screen()->grabWindow(edit.winId()).toImage();
        return window.copy(QRect(vp->mapTo(&edit, QPoint(0, 0)), vp->size())).convertToFormat(QImage::Format_RGB32);
    }
    // What a repaint of the whole viewport shows.
    QImage repainted()
    {
        QWidget *vp = edit.viewport();
        QImage image(vp->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        // Sends the viewport a paint event for its full area but draws into the image, so the
        // window's own pixels stay as they are for shown().
        vp->render(&image);
        return image;
    }
};

// The first pixel row where two pictures differ, or -1.
int firstDifferentRow(const QImage &a, const QImage &b)
{
    // Pictures of different size count as different from the top row on, which also keeps the
    // loops from reading outside the smaller one.
    if (a.size() != b.size())
        return 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return y;
    return -1;
}

// Random edits, moves and scrolls, each followed by a comparison of the window with a full
// repaint. A step that asks for too small an update leaves stale pixels in the window, which the
// full repaint does not have.
TEST(TextEditPaint, RepaintingOnlyWhatChangedShowsWhatAWholeRepaintShows)
{
    for (const unsigned seed : {28u, 1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        ShownEdit w;
        ASSERT_TRUE(w.edit.hasFocus());
        ASSERT_FALSE(w.shown().isNull());
        ASSERT_EQ(firstDifferentRow(w.shown(), w.repainted()), -1) << "the first paint shows the whole view";
        std::mt19937 rng(seed);
        // Gives 0 to n - 1, and n must not be 0. Callers that pick a position pass the text length
        // plus 1, which lets the end of the text be chosen and also works for an empty text.
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        w.edit.setSelStart(w.edit.lineIndex(5));
        w.edit.scrollCaret();
        for (int step = 0; step < 400; ++step) {
            std::string what;
            switch (pick(14)) {
            case 0:
            case 1:
                what = "a half-width character";
                sendKey(w.edit, Qt::Key_A, QStringLiteral("a"));
                break;
            case 2:
                what = "a full-width character";
                sendKey(w.edit, Qt::Key_unknown, QStringLiteral("漢"));
                break;
            case 3:
                what = "Enter";
                sendKey(w.edit, Qt::Key_Return, QStringLiteral("\r"));
                break;
            case 4:
                what = "Backspace";
                sendKey(w.edit, Qt::Key_Backspace);
                break;
            case 5:
                what = "Delete";
                sendKey(w.edit, Qt::Key_Delete);
                break;
            case 6:
                what = "a word typed over a selection";
                sendKey(w.edit, Qt::Key_Left, QString(), Qt::ShiftModifier);
                sendKey(w.edit, Qt::Key_Up, QString(), Qt::ShiftModifier);
                // The extended selection is painted before it is replaced, so the window holds a
                // highlight that the replacement has to remove.
                QApplication::processEvents();
                w.edit.setSelText(pick(2) ? QStringLiteral("語") : QStringLiteral("one\r\ntwo"));
                break;
            // The braces keep the constant local to this case; without them the jumps to the later
            // cases would cross its initialization, which does not compile. The two ends come in
            // either order, so the anchor may lie after the caret.
            case 7: {
                what = "a selection";
                const qsizetype n = w.edit.textLength();
                w.edit.select(pick(int(n + 1)), pick(int(n + 1)));
                break;
            }
            case 8:
                what = "a caret move";
                sendKey(w.edit, pick(2) ? Qt::Key_Down : Qt::Key_Right, QString(), pick(2) ? Qt::ShiftModifier : Qt::NoModifier);
                break;
            case 9:
                what = "a scroll";
                if (pick(2))
                    w.edit.scrollLineDown();
                else
                    w.edit.scrollLineUp();
                break;
            case 10:
                what = "the caret into view";
                w.edit.setSelStart(pick(int(w.edit.textLength() + 1)));
                w.edit.scrollCaret();
                break;
            case 11:
                what = "an edit through the text";
                // No events are processed between selecting and replacing, so one repaint has to
                // cover both changes together.
                w.edit.select(pick(int(w.edit.textLength() + 1)), pick(int(w.edit.textLength() + 1)));
                w.edit.setSelText(pick(2) ? QString() : QStringLiteral("x"));
                break;
            case 12:
                what = "overwrite mode";
                // The mode stays on for the following steps, so later keys and caret moves run in
                // both modes.
                w.edit.setOverwriteMode(!w.edit.overwriteMode());
                break;
            case 13:
                what = "undo";
                w.edit.undo();
                break;
            }
            QApplication::processEvents();
            const int row = firstDifferentRow(w.shown(), w.repainted());
            // Stops at the first difference, as stale pixels would stay in the window and make
            // later steps fail for the same cause. The message names the action that left them.
            ASSERT_EQ(row, -1) << "step " << step << ", " << what << ": pixel row " << row << " differs";
        }
    }
}

TEST(TextEditPaint, TheCaretsBlinkShowsWhatAWholeRepaintShows)
{
    ShownEdit w;
    // Slow enough that no second blink comes between the paint and the look.
    QApplication::setCursorFlashTime(400);
    // The control got the focus while blinking was off. Giving it up and taking it again lets it
    // start with the new flash time.
    w.edit.clearFocus();
    w.edit.setFocus();
    QApplication::processEvents();
    for (const bool overwrite : {false, true}) {
        w.edit.setOverwriteMode(overwrite);
        for (const qsizetype line : {2, 3, 7}) {
            SCOPED_TRACE(line);
            // In overwrite mode the caret is put on the third character of the row, in insert mode
            // at the row's start.
            w.edit.setSelStart(w.edit.lineIndex(line) + (overwrite ? 2 : 0));
            // The caret move is painted before the spy is installed, so the first paint the spy
            // sees is a blink and not the move.
            QApplication::processEvents();
            PaintSpy spy;
            w.edit.viewport()->installEventFilter(&spy);
            // Sleeps until an event arrives instead of spinning, and ends only when a paint of the
            // viewport has been recorded.
            while (spy.painted.isEmpty())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            // Taken off before repainted() renders the viewport, since that paint event would
            // reach the spy as well.
            w.edit.viewport()->removeEventFilter(&spy);
            EXPECT_LE(spy.painted.boundingRect().height(), w.lineH) << "a blink repaints the caret alone";
            EXPECT_LT(spy.painted.boundingRect().width(), 4 * w.lineH);
            EXPECT_EQ(firstDifferentRow(w.shown(), w.repainted()), -1);
        }
    }
}

TEST(TextEditPaint, AKeyRepaintsTheRowsItChangesOnly)
{
    ShownEdit w;
    const int vw = w.edit.viewport()->width();
    w.edit.setSelStart(w.edit.lineIndex(4) + 3);
    w.edit.scrollCaret();
    // Taken before the keys: neither the typed character nor the break changes where this row
    // starts, so the value serves both checks. The caret itself moves on to the next row with the
    // break.
    const int caretY = w.edit.caretPos().y();
    // A character in a short line: its row alone.
    QRegion r = paintedAfter(w.edit, [&] { sendKey(w.edit, Qt::Key_A, QStringLiteral("a")); });
    EXPECT_FALSE(r.isEmpty());
    EXPECT_TRUE(r.contains(QRect(0, caretY, vw, w.lineH)));
    EXPECT_LE(r.boundingRect().height(), w.lineH);
    // A break: from its row to the bottom.
    r = paintedAfter(w.edit, [&] { sendKey(w.edit, Qt::Key_Return, QStringLiteral("\r")); });
    EXPECT_TRUE(r.contains(QRect(0, caretY, vw, w.edit.viewport()->height() - caretY)));
    EXPECT_FALSE(r.contains(QRect(0, 0, vw, w.lineH))) << "the rows above stay";
    EXPECT_EQ(firstDifferentRow(w.shown(), w.repainted()), -1);
    // A break on the last row in view scrolls the view a row: the rows
    // above move, and only what is new is painted.
    const int rowsShown = w.edit.viewport()->height() / w.lineH;
    w.edit.setSelStart(w.edit.lineIndex(w.edit.firstVisibleLine() + rowsShown - 1));
    QApplication::processEvents();
    const int firstBefore = int(w.edit.firstVisibleLine());
    r = paintedAfter(w.edit, [&] { sendKey(w.edit, Qt::Key_Return, QStringLiteral("\r")); });
    EXPECT_EQ(w.edit.firstVisibleLine(), firstBefore + 1);
    EXPECT_FALSE(r.contains(QRect(0, 0, vw, w.lineH))) << "the top row moved, not painted again";
    EXPECT_EQ(firstDifferentRow(w.shown(), w.repainted()), -1);
    // Scrolling a row down and back up: the same pixels as a whole repaint.
    for (const bool down : {true, false}) {
        r = paintedAfter(w.edit, [&] { down ? w.edit.scrollLineDown() : w.edit.scrollLineUp(); });
        // The view need not be a whole number of rows high, so besides the row scrolled in, a row
        // cut by the edge may need painting. Two line heights allow for both.
        EXPECT_LE(r.boundingRect().height(), 2 * w.lineH);
        EXPECT_EQ(firstDifferentRow(w.shown(), w.repainted()), -1);
    }
}

} // namespace

namespace {

// A new view of what `like` shows (its document, selection, font, colours,
// palette, size, mode and scrolling), shown and focused: it has laid out
// none of its rows before.
struct FreshView
{
    TextEdit edit;
    explicit FreshView(TextEdit &like)
    {
        edit.setFont(like.font());
        edit.setPalette(like.palette());
        edit.setBackgroundColor(like.backgroundColor());
        edit.setTextColor(like.textColor());
        edit.resize(like.size());
        edit.setWordWrap(like.wordWrap());
        // Both controls now work on one document, so the text is the same by construction. The
        // selection is set only afterwards, with anchor and caret in the same order, so the caret
        // ends up on the same side.
        edit.setDocument(like.sharedDocument());
        edit.setOverwriteMode(like.overwriteMode());
        edit.select(like.anchorPosition(), like.caretPosition());
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        QApplication::processEvents();
        // Size, font and wrapping are already equal, so the same line can become the first one
        // shown. The loop only moves down, starting from where the new view stands.
        while (edit.firstVisibleLine() < like.firstVisibleLine())
            edit.scrollLineDown();
        // The scroll bars follow the view at the next turn of the event loop, so the range has to
        // be brought up to date before a value is set.
        QApplication::processEvents();
        edit.horizontalScrollBar()->setValue(like.horizontalScrollBar()->value());
        QApplication::processEvents();
    }
    QImage repainted()
    {
        QImage image(edit.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        edit.viewport()->render(&image);
        return image;
    }
};

// Each case first has the rows painted, then changes something and compares the view with one that
// has no earlier painting to fall back on. A row kept although the change affects it shows up as a
// difference.
TEST(TextEditPaint, AViewsKeptRowsShowEveryChangeAsANewViewShowsIt)
{
    struct Case
    {
        const char *name;
        // Acts on the shown control, on the second view of its document, or on both. The test
        // itself processes the events afterwards; a case does so only where an intermediate state
        // has to be painted.
        std::function<void(ShownEdit &, TextEdit &other)> change;
    };
    const Case cases[] = {
        {"a key", [](ShownEdit &w, TextEdit &) { sendKey(w.edit, Qt::Key_A, QStringLiteral("a")); }},
        {"a full-width key in overwrite mode",
         [](ShownEdit &w, TextEdit &) {
             w.edit.setOverwriteMode(true);
             sendKey(w.edit, Qt::Key_unknown, QStringLiteral("漢"));
         }},
        {"Enter", [](ShownEdit &w, TextEdit &) { sendKey(w.edit, Qt::Key_Return, QStringLiteral("\r")); }},
        {"Backspace over the selection", [](ShownEdit &w, TextEdit &) { sendKey(w.edit, Qt::Key_Backspace); }},
        {"undo of a typed word",
         [](ShownEdit &w, TextEdit &) {
             w.edit.setSelStart(w.edit.lineIndex(3) + 2);
             // The result does not depend on how many of the letters one undo takes back, because
             // the new view is built on the same document.
             for (const char *c : {"x", "y", "z"})
                 sendKey(w.edit, Qt::Key_X, QString::fromLatin1(c));
             QApplication::processEvents();
             w.edit.undo();
         }},
        {"undo of a deleted line",
         [](ShownEdit &w, TextEdit &) {
             w.edit.select(w.edit.lineIndex(1), w.edit.lineIndex(2));
             sendKey(w.edit, Qt::Key_Delete);
             QApplication::processEvents();
             w.edit.undo();
         }},
        {"the text colour", [](ShownEdit &w, TextEdit &) { w.edit.setTextColor(QColor(0, 0, 200)); }},
        {"the background colour", [](ShownEdit &w, TextEdit &) { w.edit.setBackgroundColor(QColor(255, 255, 200)); }},
        {"the selection's colours",
         [](ShownEdit &w, TextEdit &) {
             QPalette palette = w.edit.palette();
             palette.setColor(QPalette::Highlight, QColor(200, 0, 0));
             palette.setColor(QPalette::HighlightedText, QColor(255, 255, 0));
             w.edit.setPalette(palette);
         }},
        {"the font",
         [](ShownEdit &w, TextEdit &) {
             QFont f = w.edit.font();
             f.setPixelSize(14);
             w.edit.setFont(f);
         }},
        {"the width", [](ShownEdit &w, TextEdit &) { w.edit.resize(200, 160); }},
        {"a scroll sideways without wrapping",
         [](ShownEdit &w, TextEdit &) {
             w.edit.setWordWrap(false);
             // The unwrapped layout and its scroll bar are brought up to date first, so there is a
             // width to scroll along.
             QApplication::processEvents();
             w.edit.scrollPageRight();
         }},
        {"another selection", [](ShownEdit &w, TextEdit &) { w.edit.select(w.edit.lineIndex(2) + 1, w.edit.lineIndex(3) + 4); }},
        {"an edit through the other view, in a row shown",
         [](ShownEdit &w, TextEdit &other) {
             other.select(w.edit.lineIndex(2) + 1, w.edit.lineIndex(2) + 3);
             other.setSelText(QStringLiteral("差し替え"));
         }},
        {"an edit through the other view that keeps the row's ends",
         [](ShownEdit &w, TextEdit &other) {
             other.select(w.edit.logicalLineStart(1) + 7, w.edit.logicalLineStart(1) + 8); // "t" of "text"
             other.setSelText(QStringLiteral("Q"));
         }},
        {"undo through the other view of an edit that kept the row's ends",
         [](ShownEdit &w, TextEdit &other) {
             other.select(w.edit.logicalLineStart(1) + 7, w.edit.logicalLineStart(1) + 8); // "t" of "text"
             other.setSelText(QStringLiteral("Q"));
             QApplication::processEvents();
             // Has the edited row painted and kept, so the undo must replace a row that was right
             // a moment before.
             w.repainted();
             other.undo();
         }},
        {"an edit through the other view that joins two lines",
         [](ShownEdit &w, TextEdit &other) {
             other.select(w.edit.lineIndex(1) - 2, w.edit.lineIndex(1));
             other.setSelText(QString());
         }},
        {"undo through the other view",
         [](ShownEdit &, TextEdit &other) {
             other.setSelStart(0);
             other.setSelText(QStringLiteral("前"));
             // The inserted character is painted before it is undone. What remains in the end is
             // only the second insertion, which adds a break and moves the text after position 5.
             QApplication::processEvents();
             other.undo();
             other.setSelStart(5);
             other.setSelText(QStringLiteral("後ろ\r\n"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShownEdit w;
        TextEdit other;
        // An edit made through this control changes the text under the shown one, which then has
        // to notice a change it did not make itself. This control is never shown.
        other.setDocument(w.edit.sharedDocument());
        // The rows are painted (and kept) with a selection and the caret in them.
        w.edit.select(w.edit.lineIndex(2) + 3, w.edit.lineIndex(4) + 2);
        QApplication::processEvents();
        w.repainted();
        c.change(w, other);
        QApplication::processEvents();
        // The caret and the highlight colour depend on the active window and the focus, so both
        // are settled again before the pictures are taken.
        QApplication::setActiveWindow(&w.edit);
        w.edit.setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(w.edit.hasFocus());
        const QImage kept = w.repainted();
        const QImage shown = w.shown();
        // Built only after both pictures are taken, because it activates its own window and takes
        // the focus, after which the first control would no longer be painted as focused.
        FreshView fresh(w.edit);
        ASSERT_TRUE(fresh.edit.hasFocus());
        const QImage expected = fresh.repainted();
        EXPECT_EQ(firstDifferentRow(kept, expected), -1) << "a repaint of the kept rows";
        EXPECT_EQ(firstDifferentRow(shown, expected), -1) << "what the window shows";
    }
}

} // namespace
