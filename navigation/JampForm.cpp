/*
 * Takes a typed line number and moves the main editor's caret to that line. Enter in the field and
 * a click on the default button lead to the same jump handler, while an event filter drops
 * printable keys that are not digits. NavigationRules reads the number and places the window;
 * NavigationHost supplies the editor and moves the caret. Closing only hides the window, so the
 * typed text is still there at the next showing.
 */
#include "navigation/JampForm.h"

#include "navigation/FormFont.h"
#include "navigation/NavigationHost.h"
#include "navigation/NavigationRules.h"
#include "platform/MessageBox.h"
#include "platform/richedit/RichEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TJampForm::TJampForm(NavigationHost &host, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      host(host)
{
    setObjectName(QStringLiteral("JampForm"));
    setWindowTitle(QStringLiteral("指定行"));
    setFont(formFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    setFixedSize(128, 57);
    setModal(false);

    lbl_TiTel = new QLabel(QStringLiteral("指定行"), this);
    lbl_TiTel->setObjectName(QStringLiteral("lbl_TiTel"));
    lbl_TiTel->setGeometry(6, 9, 36, 12);
    Ed_Line = new QLineEdit(this);
    Ed_Line->setObjectName(QStringLiteral("Ed_Line"));
    Ed_Line->setGeometry(48, 4, 71, 19);
    Ed_Line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ten characters are enough for 2147483647, the largest number lineNumberOf accepts.
    Ed_Line->setMaxLength(10);
    // Digits only: no composition from the input method either.
    Ed_Line->setAttribute(Qt::WA_InputMethodEnabled, false);
    Ed_Line->installEventFilter(this);
    btn_Jamp = new QPushButton(QStringLiteral("行移動"), this);
    btn_Jamp->setObjectName(QStringLiteral("btn_Jamp"));
    btn_Jamp->setGeometry(5, 31, 52, 21);
    btn_Jamp->setAutoDefault(false);
    btn_Jamp->setDefault(true);
    Btn_Close = new QPushButton(QStringLiteral("閉じる"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    Btn_Close->setGeometry(72, 30, 52, 21);
    Btn_Close->setAutoDefault(false);

    connect(btn_Jamp, &QPushButton::clicked, this, &TJampForm::btn_JampClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TJampForm::Btn_CloseClick);
}

void TJampForm::btn_JampClick()
{
    const QString text = Ed_Line->text();
    // A blank field is ignored silently; lineNumberOf would throw on it.
    if (trimBlanks(text).isEmpty())
        return;
    TRichEdit *editor = host.mainEditor();
    const qint64 count = editor->Lines().Count();
    // Throws PlatformError for text that is no line number, so the caret stays where it was.
    const qint32 line = lineNumberOf(text);
    if (count < line) {
        showMessage(this, QStringLiteral("指定された行数が\r\n本文の行数を越えています。"),
                    QStringLiteral("指定行"), MessageIcon::Warning);
        return;
    }
    host.moveCaretToLine(line);
    editor->ScrollCaret();
    if (QWidget *main = host.mainWindow())
        main->activateWindow();
    editor->setFocus();
}

void TJampForm::Btn_CloseClick()
{
    hide();
}

void TJampForm::showBeside(const QPoint &mainTopLeft)
{
    move(jumpDialogPlace(mainTopLeft));
    show();
    raise();
    activateWindow();
}

bool TJampForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Ed_Line && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The key is consumed here; passed on, it would also reach the dialog and click the
        // default button, a second jump.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btn_JampClick();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            Btn_CloseClick();
            return true;
        }
        const QString typed = key->text();
        // Ctrl and Alt combinations pass, so shortcuts such as paste work; pasted text is judged
        // by lineNumberOf at the jump.
        if (!typed.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            for (QChar c : typed)
                if (c.isPrint() && !isLineNumberKey(c))
                    return true; // not a digit: discarded
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Puts the focus back in the field at each showing, wherever it was when the window was hidden.
void TJampForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Ed_Line->setFocus();
}

// QDialog also comes here from the title bar's close button; this version hides the window without
// setting a result.
void TJampForm::reject()
{
    Btn_CloseClick();
}
