/*
 * Keeps a list of marked lines and jumps to the one selected. Each list item carries two texts: a
 * caption that may be cut short for display, and the full entry under Qt::UserRole, which is what
 * comparing, jumping and marks() use. The list widget is the only store of the marks, and closing
 * only hides the dialog, so they last as long as it does. Deleting and jumping both go through
 * warnWithoutSelection first, because their buttons can be enabled with nothing selected.
 */
#include "navigation/MarksDialog.h"

#include "navigation/DialogFont.h"
#include "navigation/NavigationHost.h"
#include "navigation/NavigationRules.h"
#include "platform/MessageBox.h"
#include "textview/TextEdit.h"

#include <QListWidget>
#include <QPushButton>

// The host is held by reference and must outlive the dialog; the widgets belong to the dialog as
// its children.
MarksDialog::MarksDialog(NavigationHost &host, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      host(host)
{
    setObjectName(QStringLiteral("marksDialog"));
    setWindowTitle(QStringLiteral("マークジャンプ"));
    setFont(dialogFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    setFixedSize(275, 171);
    setModal(false);

    markList = new QListWidget(this);
    markList->setObjectName(QStringLiteral("markList"));
    markList->setGeometry(8, 6, 188, 155);
    markList->setSelectionMode(QAbstractItemView::SingleSelection);
    markList->setUniformItemSizes(true);
    auto button = [this](const char *name, const QString &caption, int y) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(206, y, 65, 25);
        b->setAutoDefault(false);
        return b;
    };
    jumpButton = button("jumpButton", QStringLiteral("移動"), 11);
    addButton = button("addButton", QStringLiteral("追加"), 43);
    deleteButton = button("deleteButton", QStringLiteral("削除"), 75);
    closeButton = button("closeButton", QStringLiteral("閉じる"), 137);
    jumpButton->setDefault(true);
    // Both buttons need a selected entry, so they start disabled; enableMarkButtons turns them on
    // at the first selection.
    jumpButton->setEnabled(false);
    deleteButton->setEnabled(false);

    connect(jumpButton, &QPushButton::clicked, this, &MarksDialog::jumpToMark);
    connect(addButton, &QPushButton::clicked, this, &MarksDialog::addMark);
    connect(deleteButton, &QPushButton::clicked, this, &MarksDialog::deleteMark);
    connect(closeButton, &QPushButton::clicked, this, &MarksDialog::closeDialog);
    // A click or an arrow key that selects an entry.
    connect(markList, &QListWidget::itemSelectionChanged, this, &MarksDialog::enableMarkButtons);
}

void MarksDialog::addMark()
{
    const qint64 line = host.caretLine();
    // caretLine counts from zero and entries from one: a caret in line index 4 gives "5 - " and
    // that line's text.
    const QString entry = markEntry(line + 1, host.mainEditor()->lines().line(line));
    // The number and the text are compared together, so the same line can be marked again once its
    // text has changed by more than letter case.
    if (hasMark(marks(), entry))
        return;
    // The list shows what fits of the entry (no character is narrower than a
    // pixel) and keeps all of it for the comparisons and the jump.
    auto *item = new QListWidgetItem(markCaption(entry, markList->width()));
    item->setData(Qt::UserRole, entry);
    // The list owns the item from here on.
    markList->addItem(item);
}

// True means the user has been warned and the caller must stop; after false, selectedItems() has a
// front entry to use.
bool MarksDialog::warnWithoutSelection()
{
    if (!markList->selectedItems().isEmpty())
        return false;
    showMessage(this, QStringLiteral("項目が選択されていません\r\n項目を選択してください。"),
                QStringLiteral("マークジャンプ"), MessageIcon::Warning);
    return true;
}

void MarksDialog::deleteMark()
{
    if (warnWithoutSelection())
        return;
    // Deleting the item also takes it out of the list.
    delete markList->selectedItems().front();
    // The list may move its selection to a neighbouring entry after a removal. Clearing both the
    // selection and the current row means a second click on delete warns instead of removing that
    // neighbour too.
    markList->clearSelection();
    markList->setCurrentRow(-1);
    // While entries remain, the buttons stay as they are even with nothing selected.
    if (markList->count() == 0) {
        jumpButton->setEnabled(false);
        deleteButton->setEnabled(false);
    }
}

void MarksDialog::jumpToMark()
{
    if (warnWithoutSelection())
        return;
    // Read from the full entry, not the caption: "5 - text" gives 5. The number is the one stored
    // when the mark was added, and later edits to the text do not shift it.
    const qint64 line =
        markLineNumber(markList->selectedItems().front()->data(Qt::UserRole).toString());
    host.moveCaretToLine(line);
    TextEdit *editor = host.mainEditor();
    editor->scrollCaret();
    if (QWidget *main = host.mainWindow())
        main->activateWindow();
    editor->setFocus();
}

void MarksDialog::enableMarkButtons()
{
    // This is also called when a selection is cleared. It only ever turns the buttons on;
    // deleteMark turns them off.
    if (markList->selectedItems().isEmpty())
        return;
    deleteButton->setEnabled(true);
    jumpButton->setEnabled(true);
}

void MarksDialog::closeDialog()
{
    hide();
}

QStringList MarksDialog::marks() const
{
    QStringList list;
    for (int i = 0; i < markList->count(); ++i)
        list.append(markList->item(i)->data(Qt::UserRole).toString());
    return list;
}

void MarksDialog::clearMarks()
{
    // Holds back the list's signals until the function returns, so enableMarkButtons does not run
    // while the entries go.
    const QSignalBlocker quiet(markList);
    markList->clear();
}

void MarksDialog::showBeside(const QPoint &mainTopLeft, int jumpDialogWidth)
{
    // The width of the go-to-line dialog is passed in so that this one opens to its right and both
    // can be seen.
    move(markDialogPlace(mainTopLeft, jumpDialogWidth));
    show();
    raise();
    activateWindow();
}

void MarksDialog::reject()
{
    // Closing from the title bar or with Escape comes through here, and so also just hides the
    // dialog with its marks.
    closeDialog();
}
