#pragma once

#include "platform/KeyCodes.h"
#include "document/ReplacedPieces.h"
#include "textview/TextLines.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <memory>

class Document;
class QMenu;

// The colours and effects of one clause kind of an input-method composition.
struct ImeColor
{
    // Character effects of a clause, used in `effects`.
    static constexpr quint32 Bold = 0x01, Underline = 0x04, Protected = 0x10;

    QColor text;
    QColor background;
    quint32 effects = Underline;
};

// The four clause kinds of a composition, in the order the records are given:
// 0 input (not yet converted), 1 target clause being converted, 2 converted
// clause, 3 target clause not converted. Qt's preedit formats map onto them
// as TextEdit::setImeColors describes.
using ImeColors = std::array<ImeColor, 4>;

// Which scroll bars the control shows.
enum class ScrollBars { None, Horizontal, Vertical, Both };

// The editor's text control: plain text in which a wrapped screen line
// counts as a line of its own; a view of a Document. Each control starts with a document of its own; controls that
// are given the same document show the same text, each with its own
// selection, scrolling and screen lines, and an edit through one keeps the
// others' selections on the text they stood on.
//
// Positions count one per character (UTF-16 unit) and one per line break,
// whatever the break is (CR LF, LF or CR); each line keeps its own break and
// a break the user types or pastes takes the document's kind (that of its
// first break; CR LF while it has none). A character outside the BMP (a
// surrogate pair) takes two positions; the caret and the ends of a
// selection never stand between its halves (a position set there moves to
// the character's start). Lines are the control's lines (see
// TextLines): with word wrap on, a wrapped screen line is a line of its
// own. Every query agrees with what the view shows at every moment, also
// right after a font, rectangle or wrap change. The scroll bars' ranges do
// too; their positions follow the view at the next turn of the event loop,
// and before the view paints.
//
// Events (Qt signals) fire synchronously, after the control is consistent,
// also for changes made by the program. A handler may change the text or the
// selection from inside any of them; the control then fires the nested
// events too. Signals with reference parameters must be connected with
// Qt::DirectConnection (the default for objects on the same thread).
//
// Undecodable bytes (escapes U+DC80..U+DCFF) and control characters are
// shown as small boxed marks; each still counts one position.
class TextEdit : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TextEdit(QWidget *parent = nullptr);
    ~TextEdit() override;

    // ---- Document --------------------------------------------------------
    // The document shown: its text, undo history and modified flag.
    Document &document() const;
    std::shared_ptr<Document> sharedDocument() const;
    // Shows another document (perhaps another control's too): lays it out
    // (a large one on several threads, as a load does), caret at 0. Fires
    // change and selection change. The events of an edit fire only at the
    // control the edit went through.
    void setDocument(std::shared_ptr<Document> document);

    // ---- Text ----------------------------------------------------------
    // The whole text, each line with its own break.
    QString text() const;
    // Replaces everything (breaks: CR LF, LF or CR each kept as it is);
    // clears the modified flag and the undo buffer; caret at 0. Not limited
    // by maxLength. Fires change and selection change. Passing an rvalue
    // (std::move) lets the control keep the buffer without a copy.
    void setText(QString text);
    // Number of positions (characters plus one per line break).
    qsizetype textLength() const;
    // The text of positions [from, to) (clamped to the text), each line
    // with its own break; costs what it covers.
    QString textRange(qsizetype from, qsizetype to) const;

    TextLines &lines() { return controlLines; }
    const TextLines &lines() const { return controlLines; }

    // ---- Selection -----------------------------------------------------
    // The selection has an anchor and an active end (the caret); selStart is
    // always its lower end.
    qsizetype selStart() const;
    // Collapses the selection to p (clamped to 0..textLength). p = -1 (or
    // any negative value) puts the caret at the end of the text.
    void setSelStart(qsizetype p);
    qsizetype selLength() const;
    // Keeps selStart; the caret (active end) goes to selStart + n, clamped
    // to the text. A negative n selects backwards from selStart.
    void setSelLength(qsizetype n);
    // The selected text, breaks as they are in the text.
    QString selText() const;
    // Replaces the selection as one undo unit; afterwards the caret stands
    // after the new text. Not limited by maxLength.
    void setSelText(const QString &text);
    // The same, for a text that is the selection with only `pieces`
    // replaced: the undo unit keeps the old pieces, not the whole selection
    // (a replacement of many occurrences across a large document).
    void setSelText(const QString &text, ReplacedPieces pieces);
    // Replaces the selection with text as input from the user (what an
    // assistive technology inserts), as one undo unit; its breaks become the
    // document's kind. A text that does not fit in what maxLength leaves is
    // refused whole, as a paste is, with the paste's message box, shown at
    // the next turn of the event loop (a screen reader waits for its answer
    // and reads the box after). True when the text was inserted; nothing
    // while read-only.
    bool insertInput(const QString &text);
    // anchor and caret in one step (one selection-change event).
    void select(qsizetype anchor, qsizetype caret);
    qsizetype anchorPosition() const;
    qsizetype caretPosition() const;
    void selectAll();

    // ---- Lines and positions ---------------------------------------------
    // The line holding position p; p = -1: the line of selStart. Positions
    // past the end give the last line (the empty line after a final break,
    // numbered Count, when the text ends with one).
    qsizetype lineFromChar(qsizetype p) const;
    // First position of line i; i = -1: the line holding the caret; a line
    // that does not exist: -1. The empty line after a final break exists.
    qsizetype lineIndex(qsizetype i) const;
    // Length of line i without its break (0 for a line that does not exist).
    qsizetype lineLength(qsizetype i) const;

    // ---- Logical lines ---------------------------------------------------
    // The text's own lines, ended by its line breaks whatever the wrapping
    // (a soft wrap ends none). All of them are counted, the empty line after
    // a final break included, so there is always at least one.
    qsizetype logicalLineCount() const;
    // Text of logical line i without its break, as a view into the control's
    // storage; valid until the next change of the text. Empty out of range.
    QStringView logicalLineView(qsizetype i) const;
    // Position of the first character of logical line i (clamped to the lines).
    qsizetype logicalLineStart(qsizetype i) const;
    // The logical line holding position p (clamped to the text); *column,
    // when given, receives p's column in it. With the column the answer
    // comes from the screen-line queries the control keeps, so asking about
    // the caret or the selection's start again costs next to nothing.
    qsizetype logicalLineOfPosition(qsizetype p, qsizetype *column = nullptr) const;
    // The raw text (line breaks as they are) of the logical lines from line
    // i on, at least that whole line, as a view valid until the next change;
    // for scans that need no line structure. *next receives the first line
    // after the view (logicalLineCount() at the end of the text).
    QStringView logicalLinesView(qsizetype i, qsizetype *next) const;
    // The position of the character `index` units into that view.
    qsizetype positionInLogicalLines(qsizetype i, qsizetype index) const;

    // ---- Modified flag and undo (the document's) --------------------------
    // Set by every change of the text; cleared by setText, lines().clear()
    // and setModified(false) only.
    bool modified() const;
    void setModified(bool modified);
    bool canUndo() const;
    // Undoes the last unit: a run of typed characters, one paste, one cut,
    // one delete, one programmatic replacement (setSelText, a line set).
    void undo();
    void clearUndo();

    // Size of the text's storage blocks in UTF-16 units (default 65,536).
    // Nothing a user sees depends on it; tests set small blocks so that edits
    // meet block boundaries everywhere.
    void setStorageBlockUnits(qsizetype units);

    // ---- Limits --------------------------------------------------------
    // Limits only what the user types, pastes or commits through the input
    // method: a paste that does not fit is refused whole (see paste());
    // typed and committed input is cut so the text does not grow past the
    // limit (nothing happens when nothing fits). 0 means the default limit, 65,536;
    // maxLength() gives back the value set.
    qsizetype maxLength() const;
    void setMaxLength(qsizetype limit);
    static constexpr qsizetype DefaultMaxLength = 65536;

    // ---- Layout --------------------------------------------------------
    bool wordWrap() const;
    void setWordWrap(bool wrap);
    // The formatting rectangle (right and bottom exclusive, client
    // coordinates): text starts at left/top, wraps at right, and lines
    // below bottom are not shown; while bottom lies inside
    // the client area, a line that does not fit above it whole is not shown
    // either (the first line shown always is). It may be wider than the
    // control; the horizontal scroll bar then reaches it. It stays as set
    // when the control is resized. resetRect() returns to following the
    // client area (the default: left 1, top 0, the client's right/bottom).
    void setRect(int left, int top, int right, int bottom);
    void setRect(const QRect &rect) { setRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()); }
    void resetRect();
    // Current formatting rectangle (QRect: left, top, width, height).
    QRect formatRect() const;
    // Number of screen lines of the whole text (all rows, the empty last
    // row after a final break included).
    qsizetype screenLineCount() const;
    // After a change of the width or the font, a large text shows its rows
    // in view at once and wraps the rest from the event loop, a slice at a
    // time: meanwhile the screen lines of the rest are those of the old
    // width (each line still cut into whole rows, every query consistent)
    // and screenLinesRenumbered() follows every slice that changed them.
    bool screenLinesPending() const;
    // Units wrapped per slice of that (tests make it small; 0: the default).
    // A text of at most this many units is wrapped again at once.
    void setWrapSliceUnits(qsizetype units);

    // ---- Font and colours ----------------------------------------------
    // QWidget::setFont / font() set and give the font of all text (the caller
    // resolves Windows names; kerning is switched off for layout).
    // Height in pixels as Windows gives it: negative = character height.
    int fontHeight() const;
    // Sets the font's character height in pixels (|h|; a negative value as
    // Windows gives it).
    void setFontHeight(int height);
    // Height of one screen line in pixels.
    int lineHeight() const;
    QColor textColor() const;
    void setTextColor(const QColor &color);
    QColor backgroundColor() const;
    void setBackgroundColor(const QColor &color);
    // Default character attributes: in this plain-text control they are the
    // font and colour of all text (pitch and size are in the font).
    void setDefaultAttributes(const QFont &font, const QColor &color);
    // Composition colours per clause kind. Qt's preedit formats map so:
    // while no part of the composition carries a background colour (the
    // input method marks the clause under conversion that way) all of it
    // is input, kind 0; once one does, that part is the target clause,
    // kind 1, and the rest is converted text, kind 2. Qt gives no sign of
    // kind 3 (a target that is not converted), so it is not used.
    // Effects: Underline draws a line under the text, Bold makes it bold;
    // Protected has no look of its own.
    void setImeColors(const ImeColors &colors);
    ImeColors imeColors() const;

    // ---- View ----------------------------------------------------------
    // Scrolls the caret into view.
    void scrollCaret();
    // One screen line down / up.
    void scrollLineDown();
    void scrollLineUp();
    // One client width to the right / left.
    void scrollPageRight();
    void scrollPageLeft();
    // First screen line shown at the top of the formatting rectangle.
    qsizetype firstVisibleLine() const;
    // The caret's top-left in client coordinates; negative
    // when it is above or left of the client area.
    QPoint caretPos() const;
    // The top-left of the character at position p (where the caret stands
    // before it), in client coordinates.
    QPoint pointOfPosition(qsizetype p) const;
    // The position a click at a point in client coordinates puts the caret at.
    qsizetype positionAtPoint(QPoint point) const;
    int clientWidth() const;
    int clientHeight() const;
    // A hidden widget gets its resize event only when it is shown, so until
    // then its client area keeps an old size. This lays the control out at
    // its present size at once (nothing when that has happened already).
    void layoutAtPresentSize();
    ScrollBars scrollBars() const;
    void setScrollBars(ScrollBars style);

    // ---- Editing commands ------------------------------------------------
    // Plain text through the platform clipboard service. Each is one undo
    // unit. Copy puts the selection on the clipboard with duplicate-code
    // aliases as their standard characters. A pasted line break takes the
    // document's kind; a paste that does not fit in maxLength is refused
    // whole, with a message box saying so. True when text was pasted.
    void copy();
    void cut();
    bool paste();
    // A key pressed by the program: fires keyDown and acts on
    // the key exactly as a pressed key would (e.g. vk::Delete deletes the
    // selection or the next character). No character is produced.
    void sendKeyDown(quint16 key, Qt::KeyboardModifiers shift = {});
    // Overwrite mode (Insert toggles it): a typed character replaces the one
    // after the caret, never a line break.
    bool overwriteMode() const;
    void setOverwriteMode(bool overwrite);
    // True hides the selection while the control has no focus; by default
    // (false) it stays visible, drawn in the inactive highlight colour.
    bool hideSelection() const;
    void setHideSelection(bool hide);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    // ---- Popup menu ----------------------------------------------------
    // Right click fires popupMenuAboutToOpen and then opens this menu at the
    // pointer (nothing when none is set). The control does not own it.
    void setPopupMenu(QMenu *menu);
    QMenu *popupMenu() const;

    // Input method support.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    // After every change of the text.
    void changed();
    // After every change of the selection or the caret.
    void selectionChanged();
    // Before the control acts on a key (Windows virtual-key code; 229,
    // vk::Processkey, for input-method input, before its text is applied);
    // set key to 0 to discard it. A handler may also change it to another
    // key, which the control then acts on.
    void keyDown(quint16 &key, Qt::KeyboardModifiers shift);
    // A character about to be typed (also '\r' for Enter, '\b' for
    // Backspace, '\t' for Tab, control characters for Ctrl+letter); set it
    // to QChar() (0) to discard it.
    void keyPress(QChar &key);
    // A key released (not for auto-repeat); set key to 0 to discard it.
    void keyUp(quint16 &key, Qt::KeyboardModifiers shift);
    void mouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint pos);
    // Before the wheel scrolls three lines; set handled to skip that.
    void mouseWheelUp(bool &handled);
    void mouseWheelDown(bool &handled);
    // Right click, before the popup menu opens (its opening handler).
    void popupMenuAboutToOpen();
    // Lines waiting to be wrapped again (see screenLinesPending) were
    // wrapped: the screen line of a position may have changed, though the
    // text has not.
    void screenLinesRenumbered();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class TextLines;
    struct Impl;
    std::unique_ptr<Impl> d;
    TextLines controlLines;
};
