/*
 * Keeps a list of marked lines and moves the main editor's caret to the chosen one. Adding builds
 * an entry from the caret's line, skips duplicates and stores the full entry in the item's
 * UserRole data; jumping reads the line number back out of that data. A mark is plain text and
 * does not follow edits: lines inserted above it leave its number unchanged. Closing only hides
 * the window, so the marks remain until deleted or cleared.
 */
#include "navigation/MarkForm.h"

#include "navigation/FormFont.h"
#include "navigation/NavigationHost.h"
#include "navigation/NavigationRules.h"
#include "platform/MessageBox.h"
#include "platform/richedit/RichEdit.h"
#include "settings/TextConfig.h"

#include <QListWidget>
#include <QPushButton>

TMarkForm::TMarkForm(NavigationHost &host, TTextConfig &config, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      host(host), config(config)
{
    setObjectName(QStringLiteral("MarkForm"));
    setWindowTitle(QStringLiteral("マークジャンプ"));
    setFont(formFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    setFixedSize(275, 171);
    setModal(false);

    lb_MarkList = new QListWidget(this);
    lb_MarkList->setObjectName(QStringLiteral("lb_MarkList"));
    lb_MarkList->setGeometry(8, 6, 188, 155);
    lb_MarkList->setSelectionMode(QAbstractItemView::SingleSelection);
    lb_MarkList->setUniformItemSizes(true);
    auto button = [this](const char *name, const QString &caption, int y) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(206, y, 65, 25);
        b->setAutoDefault(false);
        return b;
    };
    Btn_Jamp = button("Btn_Jamp", QStringLiteral("移動"), 11);
    Btn_Add = button("Btn_Add", QStringLiteral("追加"), 43);
    Btn_Del = button("Btn_Del", QStringLiteral("削除"), 75);
    Btn_Close = button("Btn_Close", QStringLiteral("閉じる"), 137);
    Btn_Jamp->setDefault(true);
    // Both buttons wait for lb_MarkListClick to see a selection.
    Btn_Jamp->setEnabled(false);
    Btn_Del->setEnabled(false);

    connect(Btn_Jamp, &QPushButton::clicked, this, &TMarkForm::Btn_JampClick);
    connect(Btn_Add, &QPushButton::clicked, this, &TMarkForm::Btn_AddClick);
    connect(Btn_Del, &QPushButton::clicked, this, &TMarkForm::Btn_DelClick);
    connect(Btn_Close, &QPushButton::clicked, this, &TMarkForm::Btn_CloseClick);
    // A click or an arrow key that selects an entry.
    connect(lb_MarkList, &QListWidget::itemSelectionChanged, this, &TMarkForm::lb_MarkListClick);
}

void TMarkForm::Btn_AddClick()
{
    // CaretLine counts from zero and entries from one: index 11 with the text abc becomes "12 -
    // abc".
    const qint64 line = config.CaretLine;
    const QString entry = markEntry(line + 1, host.mainEditor()->Lines().line(line));
    // Number and text are compared together, so a marked line whose text has changed since can be
    // marked again.
    if (hasMark(marks(), entry))
        return;
    // The list shows what fits of the entry (no character is narrower than a
    // pixel) and keeps all of it for the comparisons and the jump.
    auto *item = new QListWidgetItem(markCaption(entry, lb_MarkList->width()));
    item->setData(Qt::UserRole, entry);
    lb_MarkList->addItem(item);
}

// Returns true after warning, which tells the caller to stop. Enabled buttons do not prove a
// selection: they stay enabled after clearMarks and after a deletion that leaves entries.
bool TMarkForm::warnWithoutSelection()
{
    if (!lb_MarkList->selectedItems().isEmpty())
        return false;
    showMessage(this, QStringLiteral("項目が選択されていません\r\n項目を選択してください。"),
                QStringLiteral("マークジャンプ"), MessageIcon::Warning);
    return true;
}

void TMarkForm::Btn_DelClick()
{
    if (warnWithoutSelection())
        return;
    // Deleting an item also takes it out of its list. The current row may then pass to a
    // neighbour, so both selection and current row are reset and the next deletion needs a new
    // choice.
    delete lb_MarkList->selectedItems().front();
    lb_MarkList->clearSelection();
    lb_MarkList->setCurrentRow(-1);
    if (lb_MarkList->count() == 0) {
        Btn_Jamp->setEnabled(false);
        Btn_Del->setEnabled(false);
    }
}

void TMarkForm::Btn_JampClick()
{
    if (warnWithoutSelection())
        return;
    const qint64 line =
        markLineNumber(lb_MarkList->selectedItems().front()->data(Qt::UserRole).toString());
    host.moveCaretToLine(line);
    TRichEdit *editor = host.mainEditor();
    editor->ScrollCaret();
    if (QWidget *main = host.mainWindow())
        main->activateWindow();
    editor->setFocus();
}

void TMarkForm::lb_MarkListClick()
{
    // A cleared selection also triggers this slot; the buttons then keep their state.
    if (lb_MarkList->selectedItems().isEmpty())
        return;
    Btn_Del->setEnabled(true);
    Btn_Jamp->setEnabled(true);
}

void TMarkForm::Btn_CloseClick()
{
    hide();
}

QStringList TMarkForm::marks() const
{
    // Reads the stored entries, since the captions may be cut short.
    QStringList list;
    for (int i = 0; i < lb_MarkList->count(); ++i)
        list.append(lb_MarkList->item(i)->data(Qt::UserRole).toString());
    return list;
}

void TMarkForm::clearMarks()
{
    // Holds back the list's signals until the function returns, so lb_MarkListClick is not called
    // meanwhile.
    const QSignalBlocker quiet(lb_MarkList);
    lb_MarkList->clear();
}

void TMarkForm::showBeside(const QPoint &mainTopLeft, int jumpDialogWidth)
{
    move(markDialogPlace(mainTopLeft, jumpDialogWidth));
    show();
    raise();
    activateWindow();
}

void TMarkForm::reject()
{
    Btn_CloseClick();
}
