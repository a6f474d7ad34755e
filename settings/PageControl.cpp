/*
 * Provides the same tabbed page control as MultiRowTabWidget, as the class TPageControl; layout,
 * painting and input take the same steps. State flows one way: Pages and Titles are the source,
 * layoutTabs() derives Rects, Rows and TabHeight from them and from the width, and painting and
 * tabAt() just read the result. Whatever alters the titles, the width, the font, the style or the
 * current page therefore has to call layoutTabs() before the next paint.
 */
#include "settings/PageControl.h"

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

TPageControl::TPageControl(QWidget *parent)
    : QWidget(parent)
    , Pages(new QStackedWidget(this))
{
    // Tab reaches the control, but a click does not focus it by itself; mousePressEvent() asks for
    // focus when a tab is hit.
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
        connect(shortcut, &QShortcut::activated, this, [this, step = step] {
            const int n = count();
            // Guards the modulo: with no pages n is 0 and % n would be undefined. With 4 pages at
            // index 3, a forward step gives (3 + 1 + 4) % 4 = 0, back to the first page.
            if (n > 0)
                setCurrentIndex((currentIndex() + step + n) % n);
        });
    }
    connect(Pages, &QStackedWidget::currentChanged, this, [this](int index) {
        layoutTabs();
        update();
        emit currentChanged(index);
    });
}

TPageControl::~TPageControl() = default;

int TPageControl::addPage(QWidget *page, const QString &title)
{
    // Titles and Pages are matched by index, so both must grow together. The title comes first
    // since the first addWidget() emits currentChanged, and a listener may already ask for
    // tabText(0).
    Titles.append(title);
    const int index = Pages->addWidget(page);
    layoutTabs();
    update();
    return index;
}

int TPageControl::count() const { return Pages->count(); }
QWidget *TPageControl::widget(int index) const { return Pages->widget(index); }
QString TPageControl::tabText(int index) const { return Titles.value(index); }
int TPageControl::currentIndex() const { return Pages->currentIndex(); }
QWidget *TPageControl::currentWidget() const { return Pages->currentWidget(); }
void TPageControl::setCurrentIndex(int index)
{
    if (index >= 0 && index < count())
        Pages->setCurrentIndex(index);
}
// For a widget that is not a page indexOf() gives -1, which setCurrentIndex() ignores.
void TPageControl::setCurrentWidget(QWidget *page) { setCurrentIndex(Pages->indexOf(page)); }
int TPageControl::rowCount() const { return Rows; }
QRect TPageControl::tabRect(int index) const { return Rects.value(index); }

QSize TPageControl::tabSize(int index) const
{
    const QFontMetrics fm = fontMetrics();
    // A title 40 pixels wide in a font 14 pixels high makes a tab of 52 by 22.
    return QSize(fm.horizontalAdvance(Titles.value(index)) + 2 * TabPadding, fm.height() + 8);
}

void TPageControl::layoutTabs()
{
    const int n = count();
    Rects = QList<QRect>(n);
    RowOf = QList<int>(n, 0);
    const int w = std::max(1, width());
    QList<QList<int>> rows;
    QList<int> row;
    int used = 0;
    TabHeight = 0;
    QList<QSize> sizes;
    for (int i = 0; i < n; ++i) {
        const QSize s = tabSize(i);
        sizes.append(s);
        TabHeight = std::max(TabHeight, s.height());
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
    // Stays at 1 with no tabs; TabHeight is then 0, so the page area starts at the top edge.
    Rows = std::max<int>(1, rows.size());

    // The row holding the current tab is drawn last, next to the page; the
    // others keep their order above it.
    const int current = std::max(0, currentIndex());
    int currentRow = 0;
    for (int r = 0; r < rows.size(); ++r)
        if (rows[r].contains(current))
            currentRow = r;
    for (int r = 0; r < rows.size(); ++r) {
        // Counts places from the row after the current one: with 3 rows and currentRow 0, row 1
        // gets place 0, row 2 place 1 and row 0 place 2, next to the page.
        const int place = (r - currentRow - 1 + 2 * Rows) % Rows;
        const QList<int> &tabs = rows[r];
        int natural = 0;
        for (int i : tabs)
            natural += sizes[i].width();
        // With more than one row every row spans the whole width.
        const int extra = Rows > 1 ? std::max(0, w - natural) : 0;
        int x = 0;
        for (int k = 0; k < tabs.size(); ++k) {
            const int i = tabs[k];
            int tw = sizes[i].width() + extra / int(tabs.size()) + (k < extra % tabs.size() ? 1 : 0);
            // With two or more rows the right edges must meet the control's edge. A lone tab wider
            // than w has x = 0 here and is cut to w.
            if (Rows > 1 && k == tabs.size() - 1)
                tw = w - x;
            Rects[i] = QRect(x, place * TabHeight, tw, TabHeight);
            RowOf[i] = r;
            x += tw;
        }
    }
    const int top = Rows * TabHeight;
    // Two rows of 22 in a control of 300 by 200 leave the page area at y 44 with height 156; the
    // inset on the four sides makes the page 296 by 152.
    Pages->setGeometry(QRect(0, top, width(), height() - top).adjusted(PageInset, PageInset, -PageInset, -PageInset));
}

int TPageControl::tabAt(const QPoint &pos) const
{
    // Uses the full rectangles from the layout, so the two pixels left blank above an unselected
    // tab still count as a hit. Space to the right of a single short row gives -1.
    for (int i = 0; i < Rects.size(); ++i)
        if (Rects[i].contains(pos))
            return i;
    return -1;
}

QSize TPageControl::sizeHint() const
{
    const QSize page = Pages->sizeHint();
    return QSize(page.width() + 2 * PageInset, page.height() + 2 * PageInset + Rows * TabHeight);
}

QSize TPageControl::minimumSizeHint() const
{
    return QSize(0, Rows * TabHeight + 2 * PageInset);
}

void TPageControl::paintEvent(QPaintEvent *)
{
    // Drawn here rather than by the style: styles draw tabs for one row
    // above its page and join them wrongly when rows are stacked.
    QPainter p(this);
    const QPalette &pal = palette();
    const QColor line = pal.color(QPalette::Mid);
    const QColor page = pal.color(QPalette::Window);
    const int top = Rows * TabHeight;
    const QRect pageRect(0, top, width(), height() - top);
    p.fillRect(pageRect, page);
    p.setPen(line);
    p.drawRect(pageRect.adjusted(0, 0, -1, -1));

    const int current = currentIndex();
    const QColor textColor = pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    for (int i = 0; i < count(); ++i) {
        const bool selected = i == current;
        // The current tab stands a little higher and opens into its page.
        QRect r = Rects[i];
        if (!selected)
            r.adjust(0, 2, 0, 0);
        else
            r.adjust(0, 0, 0, 1);
        // The selected tab's frame goes one pixel below its row, onto the page's border line; the
        // others end one pixel above their row's lower edge.
        const QRect frame = r.adjusted(0, 0, -1, selected ? 0 : -1);
        p.fillRect(frame, selected ? page : pal.color(QPalette::Button));
        p.setPen(line);
        p.drawLine(frame.topLeft(), frame.topRight());
        p.drawLine(frame.topLeft(), frame.bottomLeft());
        p.drawLine(frame.topRight(), frame.bottomRight());
        if (!selected)
            p.drawLine(frame.bottomLeft(), frame.bottomRight());
        p.setPen(textColor);
        p.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, Titles[i]);
        if (selected && hasFocus()) {
            QStyleOptionFocusRect focus;
            focus.initFrom(this);
            const int tw = fontMetrics().horizontalAdvance(Titles[i]);
            focus.rect = QRect(r.center().x() - tw / 2 - 3, r.top() + 3, tw + 6, r.height() - 6);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
        }
    }
}

void TPageControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTabs();
}

void TPageControl::mousePressEvent(QMouseEvent *event)
{
    const int i = event->button() == Qt::LeftButton ? tabAt(event->position().toPoint()) : -1;
    if (i < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The index was found with the old rectangles. This call may move the tab's row, so tabAt()
    // must not be asked again for the same click.
    setCurrentIndex(i);
    setFocus(Qt::MouseFocusReason);
}

void TPageControl::keyPressEvent(QKeyEvent *event)
{
    const int n = count();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (!ctrl && n > 0 && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        // At the last of 5 pages Right gives clamp(5, 0, 4) = 4, so nothing moves.
        setCurrentIndex(std::clamp(currentIndex() + (event->key() == Qt::Key_Right ? 1 : -1), 0, n - 1));
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TPageControl::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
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
