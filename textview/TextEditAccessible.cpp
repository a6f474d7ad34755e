#include "textview/TextEditAccessible.h"

#include "textview/TextEdit.h"

#include <QAccessible>
#include <QScrollBar>

#include <algorithm>

namespace {

// Qt's own rules for characters, words and sentences, run over a piece of
// the text instead of all of it (Qt's default asks for the whole text on
// every call).
class StringText : public QAccessibleTextInterface
{
public:
    explicit StringText(QString text) : string(std::move(text)) {}

    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override { return string.mid(startOffset, endOffset - startOffset); }
    int characterCount() const override { return int(string.size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return QString();
    }

private:
    QString string;
};

// Characters on each side of an offset that a word or sentence query looks
// at: words are never that long, and the cost stays the same in a line of
// megabytes.
constexpr qsizetype wordWindow = 2048;

QAccessibleInterface *textEditFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("TextEdit"))
        if (auto *edit = qobject_cast<TextEdit *>(object))
            return new TextEditAccessible(edit);
    return nullptr;
}

// A piece of the text as the reader sees it, with its first position.
struct Span
{
    qsizetype from = 0, to = 0;
};

// The line holding p with its break: the control's line (a screen line
// while wrapping) or, for paragraphs, the text's own line; `step` -1 the
// one before it, +1 the one after it. False when there is none.
bool lineSpan(const TextEdit &edit, qsizetype p, bool logical, int step, Span *span)
{
    const qsizetype n = edit.textLength();
    if (logical) {
        const qsizetype count = edit.logicalLineCount();
        const qsizetype line = edit.logicalLineOfPosition(p) + step;
        if (line < 0 || line >= count)
            return false;
        span->from = edit.logicalLineStart(line);
        span->to = line + 1 < count ? edit.logicalLineStart(line + 1) : n;
        return true;
    }
    const qsizetype line = edit.lineFromChar(p) + step;
    if (line < 0)
        return false;
    span->from = edit.lineIndex(line);
    if (span->from < 0)
        return false;
    const qsizetype next = edit.lineIndex(line + 1);
    span->to = next >= 0 ? next : n;
    return true;
}

} // namespace

// ---- Reading ---------------------------------------------------------------------

QString readerText(const TextEdit &edit, qsizetype from, qsizetype to)
{
    from = std::clamp<qsizetype>(from, 0, edit.textLength());
    to = std::clamp<qsizetype>(to, from, std::min(edit.textLength(), from + TextEditAccessible::MaxReaderText));
    QString text = edit.textRange(from, to);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

TextEditAccessible::TextEditAccessible(TextEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

TextEdit *TextEditAccessible::edit() const { return static_cast<TextEdit *>(widget()); }

void *TextEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TextEditAccessible::text(QAccessible::Text type) const
{
    // The control's name is the document's: the name its window gives it,
    // or else the window's caption, which shows the document's name.
    if (type == QAccessible::Name) {
        const QString name = widget()->accessibleName();
        return name.isEmpty() ? widget()->window()->windowTitle() : name;
    }
    return QAccessibleWidget::text(type);
}

QAccessible::State TextEditAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    const TextEdit *e = edit();
    s.editable = !e->isReadOnly();
    s.readOnly = e->isReadOnly();
    s.selectableText = true;
    // A control that shows one line at a time (the strip) reads as a
    // single-line entry (over AT-SPI: one without the multi-line state).
    const QRect r = e->formatRect();
    const int shown = std::min(r.top() + r.height(), e->clientHeight()) - std::max(0, r.top());
    s.multiLine = shown >= 2 * e->lineHeight();
    return s;
}

qsizetype TextEditAccessible::positionOf(int offset) const
{
    if (offset == -2)
        return edit()->caretPosition();
    if (offset < 0)
        return edit()->textLength();
    return std::min<qsizetype>(offset, edit()->textLength());
}

void TextEditAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || edit()->selLength() == 0)
        return;
    *startOffset = int(edit()->selStart());
    *endOffset = int(edit()->selStart() + edit()->selLength());
}

int TextEditAccessible::selectionCount() const { return edit()->selLength() > 0 ? 1 : 0; }

// The control has one selection: adding one replaces it.
void TextEditAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void TextEditAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        edit()->select(edit()->caretPosition(), edit()->caretPosition());
}

void TextEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    edit()->select(positionOf(startOffset), positionOf(endOffset));
    edit()->scrollCaret();
}

int TextEditAccessible::cursorPosition() const { return int(edit()->caretPosition()); }

void TextEditAccessible::setCursorPosition(int position)
{
    const qsizetype p = positionOf(position);
    edit()->select(p, p);
    edit()->scrollCaret();
}

QString TextEditAccessible::text(int startOffset, int endOffset) const
{
    const qsizetype from = positionOf(startOffset);
    return readerText(*edit(), from, std::max(from, positionOf(endOffset)));
}

int TextEditAccessible::characterCount() const { return int(std::min<qsizetype>(edit()->textLength(), INT_MAX)); }

namespace {

enum class Side { Before, At, After };

// The text before, at or after position p up to the next boundary of the
// given type. Lines and the whole text come from the control's line tables;
// characters, words and sentences from Qt's rules over the text around p.
QString boundaryText(const TextEdit &edit, qsizetype p, QAccessible::TextBoundaryType type, Side side,
                     int *startOffset, int *endOffset)
{
    *startOffset = *endOffset = -1;
    Span span;
    switch (type) {
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        const int step = side == Side::Before ? -1 : side == Side::After ? 1 : 0;
        if (!lineSpan(edit, p, type == QAccessible::ParagraphBoundary, step, &span))
            return QString();
        break;
    }
    case QAccessible::NoBoundary:
        if (side != Side::At)
            return QString();
        span = {0, edit.textLength()};
        break;
    default: {
        const qsizetype from = std::max<qsizetype>(0, p - wordWindow);
        const StringText around(readerText(edit, from, p + wordWindow));
        const int at = int(p - from);
        QString text = side == Side::Before  ? around.textBeforeOffset(at, type, startOffset, endOffset)
                       : side == Side::After ? around.textAfterOffset(at, type, startOffset, endOffset)
                                             : around.textAtOffset(at, type, startOffset, endOffset);
        if (*startOffset >= 0) {
            *startOffset += int(from);
            *endOffset += int(from);
        }
        return text;
    }
    }
    *startOffset = int(span.from);
    *endOffset = int(span.to);
    return readerText(edit, span.from, span.to);
}

} // namespace

QString TextEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int *startOffset, int *endOffset) const
{
    return boundaryText(*edit(), positionOf(offset), boundaryType, Side::Before, startOffset, endOffset);
}

QString TextEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                            int *startOffset, int *endOffset) const
{
    return boundaryText(*edit(), positionOf(offset), boundaryType, Side::After, startOffset, endOffset);
}

QString TextEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                         int *startOffset, int *endOffset) const
{
    return boundaryText(*edit(), positionOf(offset), boundaryType, Side::At, startOffset, endOffset);
}

QRect TextEditAccessible::characterRect(int offset) const
{
    const TextEdit *e = edit();
    const qsizetype p = positionOf(offset);
    const QPoint at = e->pointOfPosition(p);
    // The character's width is the distance to the next one on its screen
    // line; a break, the end or a wrap point gets half a line's height.
    int width = std::max(1, e->lineHeight() / 2);
    const QString ch = readerText(*e, p, p + 2);
    if (!ch.isEmpty() && ch[0] != u'\n') {
        const qsizetype units = ch.size() == 2 && ch[0].isHighSurrogate() && ch[1].isLowSurrogate() ? 2 : 1;
        const QPoint next = e->pointOfPosition(p + units);
        if (next.y() == at.y() && next.x() > at.x())
            width = next.x() - at.x();
    }
    return QRect(e->viewport()->mapToGlobal(at), QSize(width, e->lineHeight()));
}

int TextEditAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = edit()->viewport()->mapFromGlobal(point);
    if (!edit()->viewport()->rect().contains(local))
        return -1;
    return int(edit()->positionAtPoint(local));
}

void TextEditAccessible::scrollToSubstring(int startIndex, int)
{
    // The control's lines are its screen lines, so the line of the start is
    // the row to show; the view scrolls as it does when the scroll bar is
    // dragged, and the caret stays where it is.
    TextEdit *e = edit();
    const qsizetype row = e->lineFromChar(positionOf(startIndex));
    const qsizetype first = e->firstVisibleLine();
    const qsizetype rows = std::max(1, e->clientHeight() / std::max(1, e->lineHeight()));
    if (row < first || row >= first + rows)
        e->verticalScrollBar()->setValue(int(std::min<qsizetype>(row, INT_MAX)));
}

QString TextEditAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    // Plain text: one run without attributes.
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}

// ---- Editing -----------------------------------------------------------------------

void TextEditAccessible::deleteText(int startOffset, int endOffset) { replaceText(startOffset, endOffset, QString()); }

void TextEditAccessible::insertText(int offset, const QString &text) { replaceText(offset, offset, text); }

void TextEditAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    TextEdit *e = edit();
    if (e->isReadOnly())
        return;
    const qsizetype from = positionOf(startOffset);
    // A text refused for the length limit leaves the selection as it was.
    const qsizetype anchor = e->anchorPosition(), caret = e->caretPosition();
    e->select(from, std::max(from, positionOf(endOffset)));
    if (!e->insertInput(text))
        e->select(anchor, caret);
}

void installTextEditAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    QAccessible::installFactory(textEditFactory);
    installed = true;
}

// ---- Events ------------------------------------------------------------------------

void tellReadersSelectionChanged(TextEdit &edit, qsizetype anchorBefore, qsizetype caretBefore)
{
    const qsizetype anchor = edit.anchorPosition(), caret = edit.caretPosition();
    if (caret != caretBefore) {
        QAccessibleTextCursorEvent event(&edit, int(caret));
        QAccessible::updateAccessibility(&event);
    }
    const qsizetype startBefore = std::min(anchorBefore, caretBefore), endBefore = std::max(anchorBefore, caretBefore);
    const qsizetype start = std::min(anchor, caret), end = std::max(anchor, caret);
    // No selection before nor after is no change of it, wherever the caret went.
    if ((start != startBefore || end != endBefore) && (start != end || startBefore != endBefore)) {
        QAccessibleTextSelectionEvent event(&edit, int(start), int(end));
        QAccessible::updateAccessibility(&event);
    }
}

void tellReadersTextChanged(TextEdit &edit, qsizetype from, const QString &removed, qsizetype insertedPositions,
                            qsizetype anchorBefore, qsizetype caretBefore)
{
    const QString inserted = readerText(edit, from, from + insertedPositions);
    if (!removed.isEmpty() && !inserted.isEmpty()) {
        QAccessibleTextUpdateEvent event(&edit, int(from), removed, inserted);
        QAccessible::updateAccessibility(&event);
    } else if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent event(&edit, int(from), inserted);
        QAccessible::updateAccessibility(&event);
    } else if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(&edit, int(from), removed);
        QAccessible::updateAccessibility(&event);
    }
    tellReadersSelectionChanged(edit, anchorBefore, caretBefore);
}
