/*
 * Keeps three things in step: the option controls, the saved options and the state of the two
 * search buttons. A show copies the options to the controls; an edit or a changed option copies
 * them back and returns to the new-search state, which makes runStep take its range afresh. A
 * derived constructor has to create findTextBox and call setButtons before a show or a search, as
 * the shared methods use those pointers unchecked. Copy and paste in the text fields go through
 * the event filter and act on the key's release.
 */
#include "search/SearchDialog.h"

#include "navigation/DialogFont.h"
#include "platform/Clipboard.h"
#include "textview/TextEdit.h"
#include "search/EditorSearch.h"
#include "search/RadioButtonGroup.h"
#include "search/SearchHost.h"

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
    // With the entries "Foo" and "bar", adding "foo" removes "Foo" and gives "foo", "bar". The
    // loop ends at the first match, so the indexes shifted by the removal are not used.
    for (int i = 0; i < box->count(); ++i) {
        const QString entry = box->itemText(i);
        if (entry.size() == text.size() && entry.compare(text, Qt::CaseInsensitive) == 0) {
            box->removeItem(i);
            break;
        }
    }
    box->insertItem(0, text);
    // Leaves no entry current. This can clear the field, so the typed text is put back last.
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

SearchDialog::SearchDialog(SearchHost &host, QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
                         | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                         | Qt::MSWindowsFixedSizeDialogHint),
      host(host)
{
    setFont(dialogFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    setModal(false);

    matchCaseBox = new QCheckBox(QStringLiteral("大文字／小文字を区別する"), this);
    matchCaseBox->setObjectName(QStringLiteral("matchCaseBox"));
    wholeWordBox = new QCheckBox(QStringLiteral("単語の検索"), this);
    wholeWordBox->setObjectName(QStringLiteral("wholeWordBox"));
    const QStringList starts{QStringLiteral("文章の先頭から検索"),
                             QStringLiteral("カーソル位置から検索"),
                             QStringLiteral("選択範囲内の検索")};
    startPositionGroup = new RadioButtonGroup(QStringLiteral("startPositionGroup"),
                                           QStringLiteral("検索開始位置"), starts, this);
    directionGroup = new RadioButtonGroup(QStringLiteral("directionGroup"), QStringLiteral("検索方向"),
                              {QStringLiteral("上方検索"), QStringLiteral("下方検索")}, this);
    // These are only starting values: the first show sets both groups from the saved options.
    startPositionGroup->setItemIndex(1);
    directionGroup->setItemIndex(1);
    closeButton = new QPushButton(QStringLiteral("終了"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));

    // A click that leaves an option as the search in progress used it
    // changes nothing: that search goes on.
    connect(matchCaseBox, &QCheckBox::clicked, this, [this] {
        if (matchCaseBox->isChecked() != matchCase)
            searchChanged();
    });
    connect(wholeWordBox, &QCheckBox::clicked, this, [this] {
        if (wholeWordBox->isChecked() != wholeWord)
            searchChanged();
    });
    connect(startPositionGroup, &RadioButtonGroup::itemClicked, this, [this] {
        if (startPositionGroup->itemIndex() != startPosition)
            searchChanged();
    });
    connect(directionGroup, &RadioButtonGroup::itemClicked, this, [this] {
        if (directionGroup->itemIndex() != direction)
            searchChanged();
    });
    connect(closeButton, &QPushButton::clicked, this, &SearchDialog::closeDialog);
}

QComboBox *SearchDialog::createTextBox(const QString &name, const QRect &geometry,
                                        const QString &savedText)
{
    auto *box = new QComboBox(this);
    box->setObjectName(name);
    box->setEditable(true);
    // Otherwise Enter would add the typed text to the list by itself, past the rule in
    // addToHistory.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setDuplicatesEnabled(true);
    box->setFont(dialogFont(QStringLiteral("ＭＳ 明朝"), 12, true));
    box->setGeometry(geometry);
    box->lineEdit()->setObjectName(name + QStringLiteral("Field"));
    // The line edit receives the keys, so the filter sits there and not on the box; eventFilter
    // finds the box again as its parent.
    box->lineEdit()->installEventFilter(this);
    // An entry of the list never replaces the letter case the user typed
    // when the field matches it on Enter or on losing the focus.
    if (QCompleter *completer = box->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
    // Only the user's edits and choices count as changes, as with the
    // classic combo box; texts set by loadOptions do not. Qt reports an
    // activation also when the focus leaves the field or Enter is pressed
    // on a text equal to an entry: the text stays, so that is no change,
    // and a continued search goes on.
    connect(box->lineEdit(), &QLineEdit::textEdited, this, &SearchDialog::searchChanged);
    // savedText is captured by reference, so each activation compares with the value saved last.
    // It has to be a member that lives as long as the box; a temporary would leave the reference
    // dangling.
    connect(box, &QComboBox::activated, this, [this, box, &savedText] {
        if (box->currentText() != savedText)
            searchChanged();
    });
    return box;
}

void SearchDialog::setButtons(QPushButton *primary, QPushButton *next)
{
    primaryButton = primary;
    nextButton = next;
    // With autoDefault on, a focused button would become the default one. Off, Enter goes to the
    // button that the current search state has chosen.
    for (QPushButton *b : {primary, next, closeButton})
        b->setAutoDefault(false);
    setNewSearchState();
}

void SearchDialog::setTabChain(std::initializer_list<QWidget *> widgets)
{
    QWidget *previous = nullptr;
    for (QWidget *w : widgets) {
        // setTabOrder links two widgets at a time: for A, B, C the calls are (A, B) and (B, C),
        // and the first widget only serves as a predecessor.
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

void SearchDialog::loadOptions()
{
    findTextBox->setEditText(findText);
    // Neither setItemIndex nor setChecked raises the click signals the constructor connects to, so
    // loading does not run searchChanged.
    startPositionGroup->setItemIndex(startPosition);
    directionGroup->setItemIndex(direction);
    wholeWordBox->setChecked(wholeWord);
    matchCaseBox->setChecked(matchCase);
    nextButton->setEnabled(nextEnabled);
}

void SearchDialog::saveOptions()
{
    findText = findTextBox->currentText();
    startPosition = startPositionGroup->itemIndex();
    direction = directionGroup->itemIndex();
    matchCase = matchCaseBox->isChecked();
    wholeWord = wholeWordBox->isChecked();
    // Records the button as it is at this moment; startSearch and startReplace set the flag again
    // after their step.
    nextEnabled = nextButton->isEnabled();
}

void SearchDialog::addFindHistory(const QString &text)
{
    addToHistory(findTextBox, text);
}

void SearchDialog::searchChanged()
{
    // An upward search always starts at the caret.
    if (directionGroup->itemIndex() == 0 && startPositionGroup->isEnabled()) {
        // setItemIndex raises no itemClicked, so this does not enter searchChanged a second time.
        startPositionGroup->setItemIndex(1);
        startPositionGroup->setEnabled(false);
    } else if (directionGroup->itemIndex() == 1 && !startPositionGroup->isEnabled()) {
        // The group stays at the caret position; the choice made before the upward search is not
        // brought back.
        startPositionGroup->setEnabled(true);
    }
    // Comes after the start position may have been forced above, so the options hold the forced
    // value.
    saveOptions();
    setNewSearchState();
}

void SearchDialog::closeDialog()
{
    hide();
}

void SearchDialog::setNewSearchState()
{
    primaryButton->setEnabled(true);
    primaryButton->setDefault(true);
    nextButton->setEnabled(false);
    nextButton->setDefault(false);
}

void SearchDialog::setContinueState()
{
    primaryButton->setEnabled(false);
    primaryButton->setDefault(false);
    nextButton->setEnabled(true);
    nextButton->setDefault(true);
}

// The primary button's enabled state is the only record of whether a search is in progress, so
// enabling or disabling it elsewhere changes how the next runStep works.
bool SearchDialog::isNewSearch() const
{
    return primaryButton->isEnabled();
}

void SearchDialog::showFromMainMenu()
{
    host.resetLastKey();
    shownFromMenu = true;
    setNewSearchState();
    showDialog();
}

void SearchDialog::showDialog()
{
    show();
    raise();
    activateWindow();
}

qint64 SearchDialog::runStep(qint64 stepOver)
{
    const TextEdit *edit = editor();
    const bool newSearch = isNewSearch();
    if (newSearch) {
        // Forgets the range of the previous search, which would otherwise limit the steps that
        // continue this one.
        rangeEndFromTextEnd = -1;
        if (direction == 1 && startPosition == 2) {
            rangeStart = edit->selStart();
            // In a text of 100 units with 10 to 40 selected, this stores 60. After a replacement
            // inside the range makes the text 103 long, continuedSelectionRange returns 43 as the
            // end.
            rangeEndFromTextEnd = edit->textLength() - (edit->selStart() + edit->selLength());
        }
    }
    qint64 from = 0, to = -1;
    // Only the end is handed on; from is there because the method fills both. Without a kept
    // range, to stays -1.
    if (!newSearch)
        continuedSelectionRange(from, to);
    return runSearchStep(*edit, host, *this, newSearch, stepOver, to);
}

bool SearchDialog::continuedSelectionRange(qint64 &from, qint64 &to) const
{
    if (rangeEndFromTextEnd < 0 || direction != 1)
        return false;
    const qint64 length = editor()->textLength();
    // The text may have become shorter since the search began, so both ends are clamped. With a
    // start of 10, 60 units behind the range and only 50 left in the text, the end would be -10
    // and becomes 10, an empty range.
    from = qMin(rangeStart, length);
    to = qMax(from, length - rangeEndFromTextEnd);
    return true;
}

// Asks the host on each call, so no editor pointer is kept from one step to the next.
TextEdit *SearchDialog::editor() const
{
    return targetEditor(host);
}

void SearchDialog::showEvent(QShowEvent *event)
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
            // On a 1920 by 1080 screen at the origin the centre is (959, 539), so a window of 324
            // by 175 goes to (797, 452).
            const QRect area = screen->geometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    // A virtual call: the replace dialog restores its own controls here as well.
    loadOptions();
    QDialog::showEvent(event);
    findTextBox->setFocus();
}

void SearchDialog::hideEvent(QHideEvent *event)
{
    // A spontaneous hide comes from the window system, for example on minimising, and the dialog
    // still counts as opened from the menu.
    if (!event->spontaneous())
        shownFromMenu = false;
    QDialog::hideEvent(event);
}

// Escape and the title bar's close button arrive here, and so do the same as the dialog's own
// close button: the window is hidden and no dialog result is set.
void SearchDialog::reject()
{
    closeDialog();
}

bool SearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Ctrl has to be the only modifier: Ctrl+Shift+V, for example, goes on to the field.
    const bool clipboardKey = key->modifiers() == Qt::ControlModifier
                              && (key->key() == Qt::Key_C || key->key() == Qt::Key_V);
    if (!clipboardKey)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return true; // the field's own copy and paste would act a second time
    // A held key can send repeated releases too. Dropping them makes a long Ctrl+V paste once, at
    // the real release.
    if (key->isAutoRepeat())
        return true;
    auto *box = qobject_cast<QComboBox *>(static_cast<QWidget *>(watched)->parentWidget());
    if (!box)
        return false;
    return textFieldKeyUp(box, key->key(), key->modifiers());
}

bool SearchDialog::textFieldKeyUp(QComboBox *box, int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers != Qt::ControlModifier)
        return false;
    QLineEdit *field = box->lineEdit();
    if (key == Qt::Key_C) {
        // Without a selection the clipboard keeps what it holds.
        if (!field->selectedText().isEmpty())
            setClipboardText(field->selectedText());
        return false;
    }
    if (key == Qt::Key_V) {
        if (!clipboardHasText())
            return false;
        field->insert(clipboardText());
        // A paste changes the text to search for, so a search in progress ends here.
        searchChanged();
        return true;
    }
    return false;
}
