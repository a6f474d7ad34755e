/*
 * Builds a small window with one number field and moves the main editor's caret to the line typed
 * there. Keys reach the event filter before the field, which keeps out printable characters other
 * than digits and turns Enter into a jump and Escape into closing. A jump reads the text with
 * lineNumberOf, compares it with the editor's line count, and then works through the host and the
 * editor. Every way of closing here only hides the window, so the dialog and its text are still
 * there the next time it is shown.
 */
#include "navigation/GoToLineDialog.h"

#include "editing/Blanks.h"
#include "navigation/DialogFont.h"
#include "navigation/NavigationHost.h"
#include "navigation/NavigationRules.h"
#include "platform/MessageBox.h"
#include "textview/TextEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The widgets are children of the dialog, so Qt deletes them with it. The host is kept as a
// reference and must outlive the dialog.
GoToLineDialog::GoToLineDialog(NavigationHost &host, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      host(host)
{
    setObjectName(QStringLiteral("goToLineDialog"));
    setWindowTitle(QStringLiteral("指定行"));
    setFont(dialogFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    setFixedSize(128, 57);
    setModal(false);

    promptLabel = new QLabel(QStringLiteral("指定行"), this);
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    promptLabel->setGeometry(6, 9, 36, 12);
    lineField = new QLineEdit(this);
    lineField->setObjectName(QStringLiteral("lineField"));
    lineField->setGeometry(48, 4, 71, 19);
    lineField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ten characters are enough for 2147483647, the largest number lineNumberOf takes. 9999999999
    // fits too, and is refused there.
    lineField->setMaxLength(10);
    // Digits only: no composition from the input method either.
    lineField->setAttribute(Qt::WA_InputMethodEnabled, false);
    lineField->installEventFilter(this);
    // The label names the field for a screen reader.
    promptLabel->setBuddy(lineField);
    goButton = new QPushButton(QStringLiteral("行移動"), this);
    goButton->setObjectName(QStringLiteral("goButton"));
    goButton->setGeometry(5, 31, 52, 21);
    // With autoDefault on, a button that gets the focus would take over as the default; here
    // goButton stays the default.
    goButton->setAutoDefault(false);
    goButton->setDefault(true);
    closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setGeometry(72, 30, 52, 21);
    closeButton->setAutoDefault(false);

    connect(goButton, &QPushButton::clicked, this, &GoToLineDialog::goToTypedLine);
    connect(closeButton, &QPushButton::clicked, this, &GoToLineDialog::closeDialog);
}

void GoToLineDialog::goToTypedLine()
{
    const QString text = lineField->text();
    // A blank field is passed over quietly; lineNumberOf would throw for it.
    if (trimBlanks(text).isEmpty())
        return;
    TextEdit *editor = host.mainEditor();
    const qint64 count = editor->lines().count();
    const qint32 line = lineNumberOf(text);
    // The last line itself is allowed: in a text of 100 lines, 100 jumps and 101 warns, leaving
    // the caret where it was.
    if (count < line) {
        showMessage(this, QStringLiteral("指定された行数が\r\n本文の行数を越えています。"),
                    QStringLiteral("指定行"), MessageIcon::Warning);
        return;
    }
    // The caret moves first, so that scrollCaret brings its new place into view. The dialog stays
    // open, so the main window is activated before its editor takes the focus.
    host.moveCaretToLine(line);
    editor->scrollCaret();
    if (QWidget *main = host.mainWindow())
        main->activateWindow();
    editor->setFocus();
}

void GoToLineDialog::closeDialog()
{
    hide();
}

void GoToLineDialog::showBeside(const QPoint &mainTopLeft)
{
    // Placed before it is shown, so it does not appear elsewhere and then jump. Raising and
    // activating matter when it is already open.
    move(jumpDialogPlace(mainTopLeft));
    show();
    raise();
    activateWindow();
}

// Returning true ends the key press here; anything else goes on to the field.
bool GoToLineDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineField && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            goToTypedLine();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            closeDialog();
            return true;
        }
        const QString typed = key->text();
        // Keys without text, such as the arrows, and Ctrl or Alt combinations pass through. Pasted
        // text is therefore not filtered, and lineNumberOf still has to check the whole field.
        if (!typed.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            for (QChar c : typed)
                if (c.isPrint() && !isLineNumberKey(c))
                    return true; // not a digit: discarded
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GoToLineDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    lineField->setFocus();
}

void GoToLineDialog::reject()
{
    // QDialog calls reject when its window is closed, so the title bar's close button ends in the
    // same hiding as closeButton.
    closeDialog();
}
