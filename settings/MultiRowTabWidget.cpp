/*
 * Lets the user pick pages through tabs that wrap into stacked rows. A QStackedWidget holds the
 * pages and the current index, while titles runs parallel to it by index. layoutTabs() turns the
 * titles and the widget's width into tab rectangles, a row count and the page geometry; painting,
 * hit testing and the size hints read those stored results. Clicks, arrow keys and shortcuts go
 * through setCurrentIndex(), and the stack's currentChanged signal then brings a new layout, a
 * repaint and this widget's own signal.
 */
#include "settings/MultiRowTabWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QPainter>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>

namespace {

// The page sits this far inside the frame drawn around it.
constexpr int PageInset = 2;
// Room left and right of a tab's text.
constexpr int TabPadding = 6;

} // namespace

MultiRowTabWidget::MultiRowTabWidget(QWidget *parent)
    : QWidget(parent)
    , pages(new QStackedWidget(this))
{
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Ctrl+Tab and Ctrl+PgDn (with Shift, or PgUp, backwards) turn the
    // pages from anywhere in the window, as in a property sheet.
    const std::pair<QKeyCombination, int> steps[] = {
        {Qt::CTRL | Qt::Key_Tab, 1}, {Qt::CTRL | Qt::Key_PageDown, 1},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1}, {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1},
        {Qt::CTRL | Qt::Key_PageUp, -1},
    };
    for (const auto &[key, step] : steps) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // The step = step capture copies the value, since the array and its loop bindings are gone
        // by the time the shortcut fires. Adding n before the modulo keeps a backward step from
        // going negative: with 3 pages at index 0, (0 - 1 + 3) % 3 gives 2, the last page.
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            const int n = count();
            if (n > 0)
                setCurrentIndex((currentIndex() + step + n) % n);
        });
    }
    connect(pages, &QStackedWidget::currentChanged, this, [this](int index) {
        layoutTabs();
        update();
        emit currentChanged(index);
    });
}

MultiRowTabWidget::~MultiRowTabWidget() = default;

int MultiRowTabWidget::addPage(QWidget *page, const QString &title)
{
    // The title goes in first: adding the first page makes it current, and the stack's signal runs
    // layoutTabs() inside addWidget(). Later pages do not change the current one, hence the
    // explicit layout below.
    titles.append(title);
    const int index = pages->addWidget(page);
    layoutTabs();
    update();
    return index;
}

int MultiRowTabWidget::count() const { return pages->count(); }
QWidget *MultiRowTabWidget::widget(int index) const { return pages->widget(index); }
QString MultiRowTabWidget::tabText(int index) const { return titles.value(index); }
int MultiRowTabWidget::currentIndex() const { return pages->currentIndex(); }
QWidget *MultiRowTabWidget::currentWidget() const { return pages->currentWidget(); }
void MultiRowTabWidget::setCurrentIndex(int index)
{
    if (index >= 0 && index < count())
        pages->setCurrentIndex(index);
}
void MultiRowTabWidget::setCurrentWidget(QWidget *page) { setCurrentIndex(pages->indexOf(page)); }
int MultiRowTabWidget::rowCount() const { return tabRowCount; }
QRect MultiRowTabWidget::tabRect(int index) const { return rects.value(index); }

QSize MultiRowTabWidget::tabSize(int index) const
{
    const QFontMetrics fm = fontMetrics();
    return QSize(fm.horizontalAdvance(titles.value(index)) + 2 * TabPadding, fm.height() + 8);
}

void MultiRowTabWidget::layoutTabs()
{
    const int n = count();
    rects = QList<QRect>(n);
    rowOf = QList<int>(n, 0);
    const int w = std::max(1, width());
    QList<QList<int>> rows;
    QList<int> row;
    int used = 0;
    tabHeight = 0;
    QList<QSize> sizes;
    for (int i = 0; i < n; ++i) {
        const QSize s = tabSize(i);
        sizes.append(s);
        tabHeight = std::max(tabHeight, s.height());
        // A row breaks when the next tab would overrun the width: at 200 pixels, tabs of 80, 70,
        // 60 and 90 give the rows 80 + 70 and 60 + 90. The isEmpty() test lets a tab wider than
        // the widget have a row to itself instead of leaving an empty row before it.
        if (!row.isEmpty() && used + s.width() > w) {
            rows.append(row);
            row.clear();
            used = 0;
        }
        row.append(i);
        used += s.width();
    }
    if (!row.isEmpty())
        rows.append(row);
    tabRowCount = std::max<int>(1, rows.size());

    // The row holding the current tab is drawn last, next to the page; the
    // others keep their order above it.
    const int current = std::max(0, currentIndex());
    int currentRow = 0;
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].contains(current))
            currentRow = r;
    for (int r = 0; r < rows.size(); ++r) {
        // Rotates the rows so that the current one comes last. With 3 rows and currentRow 1, rows
        // 0, 1 and 2 get places 1, 2 and 0. The added 2 * tabRowCount keeps the left side of %
        // from being negative.
        const int place = (r - currentRow - 1 + 2 * tabRowCount) % tabRowCount;
        const QList<int> &tabs = rows[r];
        int natural = 0;
        for (int i : tabs)
            natural += sizes[i].width();
        // With more than one row every row spans the whole width.
        const int extra = tabRowCount > 1 ? std::max(0, w - natural) : 0;
        int x = 0;
        for (int k = 0; k < tabs.size(); ++k) {
            const int i = tabs[k];
            // Spare pixels are shared evenly and the remainder goes one by one to the leading
            // tabs: 11 over 3 tabs adds 4, 4 and 3. In a stacked row the last tab then ends
            // exactly at the width, which also cuts down a lone tab that is wider than the widget.
            int tw = sizes[i].width() + extra / int(tabs.size()) + (k < extra % tabs.size() ? 1 : 0);
            if (tabRowCount > 1 && k == tabs.size() - 1)
                tw = w - x;
            rects[i] = QRect(x, place * tabHeight, tw, tabHeight);
            rowOf[i] = r;
            x += tw;
        }
    }
    const int top = tabRowCount * tabHeight;
    pages->setGeometry(QRect(0, top, width(), height() - top).adjusted(PageInset, PageInset, -PageInset, -PageInset));
}

int MultiRowTabWidget::tabAt(const QPoint &pos) const
{
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].contains(pos))
            return i;
    return -1;
}

QSize MultiRowTabWidget::sizeHint() const
{
    const QSize page = pages->sizeHint();
    return QSize(page.width() + 2 * PageInset, page.height() + 2 * PageInset + tabRowCount * tabHeight);
}

QSize MultiRowTabWidget::minimumSizeHint() const
{
    return QSize(0, tabRowCount * tabHeight + 2 * PageInset);
}

void MultiRowTabWidget::paintEvent(QPaintEvent *)
{
    // Drawn here rather than by the style: styles draw tabs for one row
    // above its page and join them wrongly when rows are stacked.
    QPainter p(this);
    const QPalette &pal = palette();
    const QColor line = pal.color(QPalette::Mid);
    const QColor page = pal.color(QPalette::Window);
    const int top = tabRowCount * tabHeight;
    const QRect pageRect(0, top, width(), height() - top);
    // The page area goes first because the current tab, drawn later, reaches one pixel down over
    // its top border and wipes it out there, which makes tab and page look joined.
    p.fillRect(pageRect, page);
    p.setPen(line);
    p.drawRect(pageRect.adjusted(0, 0, -1, -1));

    const int current = currentIndex();
    const QColor textColor = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    for (int i = 0; i < count(); ++i) {
        const bool selected = i == current;
        // The current tab stands a little higher and opens into its page.
        QRect r = rects[i];
        if (!selected)
            r.adjust(0, 2, 0, 0);
        else
            r.adjust(0, 0, 0, 1);
        const QRect frame = r.adjusted(0, 0, -1, selected ? 0 : -1);
        p.fillRect(frame, selected ? page : pal.color(QPalette::Button));
        p.setPen(line);
        p.drawLine(frame.topLeft(), frame.topRight());
        p.drawLine(frame.topLeft(), frame.bottomLeft());
        p.drawLine(frame.topRight(), frame.bottomRight());
        if (!selected)
            p.drawLine(frame.bottomLeft(), frame.bottomRight());
        p.setPen(textColor);
        p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, titles[i]);
        if (selected && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            const int tw = fontMetrics().horizontalAdvance(titles[i]);
            focus.rect = QRect(r.center().x() - tw / 2 - 3, r.top() + 3, tw + 6, r.height() - 6);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}

void MultiRowTabWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTabs();
}

void MultiRowTabWidget::mousePressEvent(QMouseEvent *event)
{
    const int i = event->button() == Qt::LeftButton ? tabAt(event->position().toPoint()) : -1;
    if (i < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    setCurrentIndex(i);
    // The TabFocus policy gives no focus on a click, so it is requested here.
    setFocus(Qt::MouseFocusReason);
}

void MultiRowTabWidget::keyPressEvent(QKeyEvent *event)
{
    const int n = count();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (!ctrl && n > 0 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // The arrows stop at the first and last page, while the shortcuts wrap round. The n > 0
        // test above is needed because std::clamp requires its upper bound, n - 1, not to lie
        // below 0.
        setCurrentIndex(std::clamp(currentIndex() + (event->key() == Qt::Key_Right ? 1 : -1), 0, n - 1));
        return;
    }
    QWidget::keyPressEvent(event);
}

bool MultiRowTabWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // Tab widths and heights are measured from the font, so the old rectangles would no longer
        // fit the text.
        layoutTabs();
        update();
        break;
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}
