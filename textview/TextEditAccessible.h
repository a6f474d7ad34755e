#pragma once

#include <QAccessibleWidget>
#include <QString>

class TextEdit;

// What a screen reader sees of the text control: an editable text whose
// offsets are the control's positions, each line break one "\n".
//
// Every answer is read from the control by range, so that a document of
// tens of megabytes costs what the reader asks for; one answer holds at
// most MaxReaderText characters (the bus between the program and the
// reader refuses messages past 128 MiB, and no reader reads a whole
// document at once: it asks for lines and words).
//
// Edits go through the control's own editing path, as the user's input
// does: one undo unit each, the modified flag set, the change reported to
// the windows as every change is, breaks of the document's kind, and a text
// that does not fit in the length limit refused whole with the message a
// paste gets (TextEdit::insertInput).
class TextEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit TextEditAccessible(TextEdit *edit);

    static constexpr qsizetype MaxReaderText = qsizetype(1) << 20;

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    QAccessible::State state() const override;
    // A leaf, as readers expect a text to be: the viewport and the scroll
    // bars inside the control are its own business.
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    // ---- QAccessibleTextInterface ----------------------------------------
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // ---- QAccessibleEditableTextInterface ----------------------------------
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    TextEdit *edit() const;
    // An offset as the reader gives it: -1 the end of the text, -2 the caret.
    qsizetype positionOf(int offset) const;
};

// Registers TextEditAccessible for every TextEdit (once; later calls do
// nothing). The program does it at start-up.
void installTextEditAccessibility();

// ---- What the control tells readers ----------------------------------------
// Called by the control only while an assistive technology listens
// (QAccessible::isActive()), so that a user without one pays nothing.

// Positions [from, to) as readers see them (each break one "\n"), at most
// MaxReaderText of them: an event about a change larger than that carries
// its first MaxReaderText characters (a reader speaks what was typed or
// pasted; it keeps no copy of the text).
QString readerText(const TextEdit &edit, qsizetype from, qsizetype to);
// After a change that replaced `removed` (as readerText gave it) at `from`
// with `insertedPositions` positions: the text event, then the caret and
// selection events against the selection before the change.
void tellReadersTextChanged(TextEdit &edit, qsizetype from, const QString &removed,
                            qsizetype insertedPositions, qsizetype anchorBefore, qsizetype caretBefore);
// After the selection or the caret moved.
void tellReadersSelectionChanged(TextEdit &edit, qsizetype anchorBefore, qsizetype caretBefore);
