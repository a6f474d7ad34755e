/*
 * Implements the edit control with two pieces of state, the text and a popup menu pointer, both
 * kept in Impl. Text goes in through setText() and is read back whole by Text() or measured by
 * TextLength(). The other properties answer with constants, and their setters store nothing, so a
 * set value does not come back from the getter. Event handlers pass their event on to
 * QAbstractScrollArea. TRichEditLines works on the edit it refers to, and its Clear() and Assign()
 * end in setText().
 */
#include "platform/richedit/RichEdit.h"

#include <QMenu>

struct TRichEdit::Impl
{
    QString text;
    // Only a pointer: neither Impl nor the edit's destructor deletes the menu.
    QMenu *menu = nullptr;
};

TRichEdit::TRichEdit(QWidget *parent) : QAbstractScrollArea(parent), d(std::make_unique<Impl>()), lines(*this) {}
// Defaulted here, where Impl is a complete type, because the unique_ptr needs that to delete it.
TRichEdit::~TRichEdit() = default;
QString TRichEdit::Text() const { return d->text; }
// Replaces the whole text and does nothing more: no signal is emitted, no repaint requested, and
// MaxLength() is not consulted.
void TRichEdit::setText(QString text) { d->text = std::move(text); }
// Counts UTF-16 units, not characters: a character outside the basic plane, stored as a surrogate
// pair, adds 2.
qsizetype TRichEdit::TextLength() const { return d->text.size(); }
// The selection reads as empty at position 0 whatever the text is, even after select() or
// SelectAll().
qsizetype TRichEdit::SelStart() const { return 0; }
void TRichEdit::setSelStart(qsizetype) {}
qsizetype TRichEdit::SelLength() const { return 0; }
void TRichEdit::setSelLength(qsizetype) {}
QString TRichEdit::SelText() const { return {}; }
void TRichEdit::setSelText(const QString &) {}
void TRichEdit::select(qsizetype, qsizetype) {}
qsizetype TRichEdit::anchorPosition() const { return 0; }
qsizetype TRichEdit::caretPosition() const { return 0; }
void TRichEdit::SelectAll() {}
qsizetype TRichEdit::LineFromChar(qsizetype) const { return 0; }
qsizetype TRichEdit::LineIndex(qsizetype) const { return 0; }
qsizetype TRichEdit::lineLength(qsizetype) const { return 0; }
// Stays false after setText() and setModified(true) alike, so it cannot tell a caller that the
// text changed.
bool TRichEdit::Modified() const { return false; }
void TRichEdit::setModified(bool) {}
bool TRichEdit::CanUndo() const { return false; }
void TRichEdit::Undo() {}
void TRichEdit::ClearUndo() {}
qsizetype TRichEdit::MaxLength() const { return 0; }
void TRichEdit::setMaxLength(qsizetype) {}
bool TRichEdit::WordWrap() const { return false; }
void TRichEdit::setWordWrap(bool) {}
void TRichEdit::setRect(int, int, int, int) {}
void TRichEdit::resetRect() {}
QRect TRichEdit::formatRect() const { return {}; }
// One screen line is reported even for an empty text, while TRichEditLines::Count() reports 0; the
// two are not interchangeable.
qsizetype TRichEdit::screenLineCount() const { return 1; }
int TRichEdit::fontHeight() const { return -12; }
void TRichEdit::setFontHeight(int) {}
int TRichEdit::lineHeight() const { return 12; }
// A default QColor is invalid, so callers can tell it from a real colour with isValid().
QColor TRichEdit::textColor() const { return {}; }
void TRichEdit::setTextColor(const QColor &) {}
QColor TRichEdit::backgroundColor() const { return {}; }
void TRichEdit::setBackgroundColor(const QColor &) {}
void TRichEdit::setDefaultAttributes(const QFont &, const QColor &) {}
void TRichEdit::setImeColors(const TImeColors &) {}
TImeColors TRichEdit::imeColors() const { return {}; }
void TRichEdit::ScrollCaret() {}
void TRichEdit::scrollLineDown() {}
void TRichEdit::scrollLineUp() {}
void TRichEdit::scrollPageRight() {}
void TRichEdit::scrollPageLeft() {}
qsizetype TRichEdit::firstVisibleLine() const { return 0; }
QPoint TRichEdit::caretPos() const { return {}; }
// Measured on the viewport, so the frame and any visible scroll bars are already left out.
int TRichEdit::clientWidth() const { return viewport()->width(); }
int TRichEdit::clientHeight() const { return viewport()->height(); }
TScrollStyle TRichEdit::scrollBars() const { return TScrollStyle::Both; }
void TRichEdit::setScrollBars(TScrollStyle) {}
void TRichEdit::copy() {}
void TRichEdit::cut() {}
void TRichEdit::paste() {}
void TRichEdit::sendKeyDown(quint16, TShiftState) {}
bool TRichEdit::overwriteMode() const { return false; }
void TRichEdit::setOverwriteMode(bool) {}
bool TRichEdit::hideSelection() const { return false; }
void TRichEdit::setHideSelection(bool) {}
bool TRichEdit::isReadOnly() const { return false; }
void TRichEdit::setReadOnly(bool) {}
// Stores the pointer for popupMenu() only; contextMenuEvent() does not look at it. Null is
// accepted and clears the menu.
void TRichEdit::setPopupMenu(QMenu *menu) { d->menu = menu; }
QMenu *TRichEdit::popupMenu() const { return d->menu; }
QVariant TRichEdit::inputMethodQuery(Qt::InputMethodQuery q) const { return QAbstractScrollArea::inputMethodQuery(q); }
void TRichEdit::paintEvent(QPaintEvent *e) { QAbstractScrollArea::paintEvent(e); }
void TRichEdit::resizeEvent(QResizeEvent *e) { QAbstractScrollArea::resizeEvent(e); }
void TRichEdit::keyPressEvent(QKeyEvent *e) { QAbstractScrollArea::keyPressEvent(e); }
void TRichEdit::keyReleaseEvent(QKeyEvent *e) { QAbstractScrollArea::keyReleaseEvent(e); }
void TRichEdit::mousePressEvent(QMouseEvent *e) { QAbstractScrollArea::mousePressEvent(e); }
void TRichEdit::mouseMoveEvent(QMouseEvent *e) { QAbstractScrollArea::mouseMoveEvent(e); }
void TRichEdit::mouseReleaseEvent(QMouseEvent *e) { QAbstractScrollArea::mouseReleaseEvent(e); }
void TRichEdit::mouseDoubleClickEvent(QMouseEvent *e) { QAbstractScrollArea::mouseDoubleClickEvent(e); }
void TRichEdit::wheelEvent(QWheelEvent *e) { QAbstractScrollArea::wheelEvent(e); }
void TRichEdit::contextMenuEvent(QContextMenuEvent *e) { QAbstractScrollArea::contextMenuEvent(e); }
void TRichEdit::inputMethodEvent(QInputMethodEvent *e) { QAbstractScrollArea::inputMethodEvent(e); }
void TRichEdit::focusInEvent(QFocusEvent *e) { QAbstractScrollArea::focusInEvent(e); }
void TRichEdit::focusOutEvent(QFocusEvent *e) { QAbstractScrollArea::focusOutEvent(e); }
// Overrides the base version, which updates the whole viewport, so moving a scroll bar requests no
// repaint from here.
void TRichEdit::scrollContentsBy(int, int) {}
void TRichEdit::changeEvent(QEvent *e) { QAbstractScrollArea::changeEvent(e); }
void TRichEdit::timerEvent(QTimerEvent *e) { QAbstractScrollArea::timerEvent(e); }
bool TRichEdit::event(QEvent *e) { return QAbstractScrollArea::event(e); }

qsizetype TRichEditLines::Count() const { return 0; }
QString TRichEditLines::line(qsizetype) const { return {}; }
void TRichEditLines::setLine(qsizetype, const QString &) {}
void TRichEditLines::Clear() { edit.setText(QString()); }
void TRichEditLines::BeginUpdate() {}
void TRichEditLines::EndUpdate() {}
// Copies the text as a whole, not line by line. Text() returns its own QString, so assigning an
// edit's lines to themselves keeps the text.
void TRichEditLines::Assign(const TRichEditLines &other) { edit.setText(other.edit.Text()); }
