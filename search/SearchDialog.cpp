#include "search/SearchDialog.h"

#include "navigation/FormFont.h"
#include "platform/Clipboard.h"
#include "platform/richedit/RichEdit.h"
#include "search/EditorSearch.h"
#include "search/RadioGroup.h"
#include "search/SearchHost.h"
#include "settings/TextConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

void addToHistory(QComboBox *box, const QString &text)
{
    // Editing the list moves the current item; the field keeps what was typed.
    const QString shown = box->currentText();
    for (int i = 0; i < box->count(); ++i) {
        const QString entry = box->itemText(i);
        if (entry.size() == text.size() && entry.compare(text, Qt::CaseInsensitive) == 0) {
            box->removeItem(i);
            break;
        }
    }
    box->insertItem(0, text);
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

TSearchDialog::TSearchDialog(SearchHost &host, TTextConfig &config, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      host(host), config(config)
{
    setFont(formFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    setModal(false);

    CB_bsString = new QCheckBox(QStringLiteral("大文字／小文字を区別する"), this);
    CB_bsString->setObjectName(QStringLiteral("CB_bsString"));
    CB_StringMach = new QCheckBox(QStringLiteral("単語の検索"), this);
    CB_StringMach->setObjectName(QStringLiteral("CB_StringMach"));
    const QStringList starts{QStringLiteral("文章の先頭から検索"),
                             QStringLiteral("カーソル位置から検索"),
                             QStringLiteral("選択範囲内の検索")};
    RG_FindStartPosition = new TRadioGroup(QStringLiteral("RG_FindStartPosition"),
                                           QStringLiteral("検索開始位置"), starts, this);
    RG_Find = new TRadioGroup(QStringLiteral("RG_Find"), QStringLiteral("検索方向"),
                              {QStringLiteral("上方検索"), QStringLiteral("下方検索")}, this);
    RG_FindStartPosition->setItemIndex(1);
    RG_Find->setItemIndex(1);
    Btn_Cansel = new QPushButton(QStringLiteral("終了"), this);
    Btn_Cansel->setObjectName(QStringLiteral("Btn_Cansel"));

    // A click that leaves an option as the search in progress used it
    // changes nothing: that search goes on.
    connect(CB_bsString, &QCheckBox::clicked, this, [this] {
        if (CB_bsString->isChecked() != MatchCase)
            searchChanged();
    });
    connect(CB_StringMach, &QCheckBox::clicked, this, [this] {
        if (CB_StringMach->isChecked() != WholeWord)
            searchChanged();
    });
    connect(RG_FindStartPosition, &TRadioGroup::itemClicked, this, [this] {
        if (RG_FindStartPosition->itemIndex() != StartPosition)
            searchChanged();
    });
    connect(RG_Find, &TRadioGroup::itemClicked, this, [this] {
        if (RG_Find->itemIndex() != Direction)
            searchChanged();
    });
    connect(Btn_Cansel, &QPushButton::clicked, this, &TSearchDialog::Btn_CanselClick);
}

QComboBox *TSearchDialog::createTextBox(const QString &name, const QRect &geometry,
                                        const QString &savedText)
{
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDuplicatesEnabled(true);
    box->setFont(formFont(QStringLiteral("ＭＳ 明朝"), 12, true));
    box->setGeometry(geometry);
    box->lineEdit()->setObjectName(name + QStringLiteral("_Edit"));
    box->lineEdit()->installEventFilter(this);
    // An entry of the list never replaces the letter case the user typed
    // when the field matches it on Enter or on losing the focus.
    if (QCompleter *completer = box->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
    // Only the user's edits and choices count as changes, as with the
    // classic combo box; texts set by LoadOptions do not. Qt reports an
    // activation also when the focus leaves the field or Enter is pressed
    // on a text equal to an entry: the text stays, so that is no change,
    // and a continued search goes on.
    connect(box->lineEdit(), &QLineEdit::textEdited, this, &TSearchDialog::searchChanged);
    connect(box, &QComboBox::activated, this, [this, box, &savedText] {
        if (box->currentText() != savedText)
            searchChanged();
    });
    return box;
}

void TSearchDialog::setButtons(QPushButton *primary, QPushButton *next)
{
    primaryButton = primary;
    nextButton = next;
    for (QPushButton *b : {primary, next, Btn_Cansel})
        b->setAutoDefault(false);
    setNewSearchState();
}

void TSearchDialog::setTabChain(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

void TSearchDialog::LoadOptions()
{
    CB_FindText->setEditText(FindText);
    RG_FindStartPosition->setItemIndex(StartPosition);
    RG_Find->setItemIndex(Direction);
    CB_StringMach->setChecked(WholeWord);
    CB_bsString->setChecked(MatchCase);
    nextButton->setEnabled(NextEnabled);
}

void TSearchDialog::SaveOptions()
{
    FindText = CB_FindText->currentText();
    StartPosition = RG_FindStartPosition->itemIndex();
    Direction = RG_Find->itemIndex();
    MatchCase = CB_bsString->isChecked();
    WholeWord = CB_StringMach->isChecked();
    NextEnabled = nextButton->isEnabled();
}

void TSearchDialog::AddFindHistory(const QString &text)
{
    addToHistory(CB_FindText, text);
}

void TSearchDialog::searchChanged()
{
    // An upward search always starts at the caret.
    if (RG_Find->itemIndex() == 0 && RG_FindStartPosition->isEnabled()) {
        RG_FindStartPosition->setItemIndex(1);
        RG_FindStartPosition->setEnabled(false);
    } else if (RG_Find->itemIndex() == 1 && !RG_FindStartPosition->isEnabled()) {
        RG_FindStartPosition->setEnabled(true);
    }
    SaveOptions();
    setNewSearchState();
}

void TSearchDialog::Btn_CanselClick()
{
    hide();
}

void TSearchDialog::setNewSearchState()
{
    primaryButton->setEnabled(true);
    primaryButton->setDefault(true);
    nextButton->setEnabled(false);
    nextButton->setDefault(false);
}

void TSearchDialog::setContinueState()
{
    primaryButton->setEnabled(false);
    primaryButton->setDefault(false);
    nextButton->setEnabled(true);
    nextButton->setDefault(true);
}

bool TSearchDialog::isNewSearch() const
{
    return primaryButton->isEnabled();
}

void TSearchDialog::showFromMainMenu()
{
    host.resetLastKey();
    ShownFromMenu = true;
    setNewSearchState();
    showDialog();
}

void TSearchDialog::showDialog()
{
    show();
    raise();
    activateWindow();
}

qint64 TSearchDialog::runStep(qint64 stepOver)
{
    const TRichEdit *edit = editor();
    const bool newSearch = isNewSearch();
    if (newSearch) {
        rangeEndFromTextEnd = -1;
        if (Direction == 1 && StartPosition == 2) {
            rangeStart = edit->SelStart();
            rangeEndFromTextEnd = edit->TextLength() - (edit->SelStart() + edit->SelLength());
        }
    }
    qint64 from = 0, to = -1;
    if (!newSearch)
        continuedSelectionRange(from, to);
    return runSearchStep(*edit, config, *this, newSearch, stepOver, to);
}

bool TSearchDialog::continuedSelectionRange(qint64 &from, qint64 &to) const
{
    if (rangeEndFromTextEnd < 0 || Direction != 1)
        return false;
    const qint64 length = editor()->TextLength();
    from = qMin(rangeStart, length);
    to = qMax(from, length - rangeEndFromTextEnd);
    return true;
}

TRichEdit *TSearchDialog::editor() const
{
    return targetEditor(host, config);
}

void TSearchDialog::showEvent(QShowEvent *event)
{
    // A window restored from the minimised state is no new show: what the
    // user typed meanwhile stays in the controls.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    if (!placed) {
        // At the centre of the screen the first time; where the user left it afterwards.
        placed = true;
        if (QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    LoadOptions();
    QDialog::showEvent(event);
    CB_FindText->setFocus();
}

void TSearchDialog::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        ShownFromMenu = false;
    QDialog::hideEvent(event);
}

void TSearchDialog::reject()
{
    Btn_CanselClick();
}

bool TSearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool clipboardKey = key->modifiers() == Qt::ControlModifier
                              && (key->key() == Qt::Key_C || key->key() == Qt::Key_V);
    if (!clipboardKey)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return true; // the field's own copy and paste would act a second time
    if (key->isAutoRepeat())
        return true;
    auto *box = qobject_cast<QComboBox *>(static_cast<QWidget *>(watched)->parentWidget());
    if (!box)
        return false;
    return CB_FindTextKeyUp(box, key->key(), key->modifiers());
}

bool TSearchDialog::CB_FindTextKeyUp(QComboBox *box, int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers != Qt::ControlModifier)
        return false;
    QLineEdit *field = box->lineEdit();
    if (key == Qt::Key_C) {
        if (!field->selectedText().isEmpty())
            setClipboardText(field->selectedText());
        return false;
    }
    if (key == Qt::Key_V) {
        if (!clipboardHasText())
            return false;
        field->insert(clipboardText());
        searchChanged();
        return true;
    }
    return false;
}
