/*
 * Replaces occurrences singly, with or without a question, or in one run. A single step uses the
 * base class's search step and keeps in selectedLength how much it left selected, so that the next
 * step can pass over it. The full run does not go through that step: it asks, checks the fields,
 * works out a range, sets the options it needs and leaves the replacing to one call. Both ways
 * count in replaceCount and report the end in a message.
 */
#include "search/ReplaceDialog.h"

#include "platform/MessageBox.h"
#include "textview/TextEdit.h"
#include "search/EditorSearch.h"
#include "search/RadioButtonGroup.h"
#include "search/SearchHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

ReplaceDialog::ReplaceDialog(SearchHost &host, QWidget *owner)
    : SearchDialog(host, owner)
{
    setObjectName(QStringLiteral("replaceDialog"));
    setWindowTitle(QStringLiteral("置換"));
    setFixedSize(324, 228);

    findLabel = new QLabel(QStringLiteral("検索文字列"), this);
    findLabel->setObjectName(QStringLiteral("findLabel"));
    findLabel->setGeometry(9, 16, 60, 12);
    replaceLabel = new QLabel(QStringLiteral("置換文字列"), this);
    replaceLabel->setObjectName(QStringLiteral("replaceLabel"));
    replaceLabel->setGeometry(9, 45, 60, 12);
    findTextBox = createTextBox(QStringLiteral("findTextBox"), QRect(75, 12, 233, 20), findText);
    replaceTextBox = createTextBox(QStringLiteral("replaceTextBox"), QRect(74, 41, 233, 20), replaceText);
    // The labels name the boxes for a screen reader.
    findLabel->setBuddy(findTextBox);
    replaceLabel->setBuddy(replaceTextBox);
    matchCaseBox->setGeometry(14, 69, 164, 18);
    wholeWordBox->setGeometry(14, 96, 84, 17);
    confirmBox = new QCheckBox(QStringLiteral("置換え確認メッセージを表示する"), this);
    confirmBox->setObjectName(QStringLiteral("confirmBox"));
    confirmBox->setGeometry(14, 123, 194, 17);
    confirmBox->setChecked(confirmEach);
    replaceButton = new QPushButton(QStringLiteral("置換"), this);
    replaceButton->setObjectName(QStringLiteral("replaceButton"));
    replaceButton->setGeometry(229, 68, 84, 19);
    replaceAllButton = new QPushButton(QStringLiteral("全て置換"), this);
    replaceAllButton->setObjectName(QStringLiteral("replaceAllButton"));
    replaceAllButton->setGeometry(229, 91, 84, 19);
    replaceNextButton = new QPushButton(QStringLiteral("次を置換"), this);
    replaceNextButton->setObjectName(QStringLiteral("replaceNextButton"));
    replaceNextButton->setGeometry(229, 115, 84, 19);
    closeButton->setGeometry(229, 138, 84, 19);
    startPositionGroup->setGeometry(10, 148, 181, 68);
    directionGroup->setGeometry(201, 165, 112, 51);
    // setButtons does this only for the primary, next and close buttons. Left on, focus alone
    // would make this the button that Enter presses.
    replaceAllButton->setAutoDefault(false);
    setButtons(replaceButton, replaceNextButton);
    setTabChain({findTextBox, replaceTextBox, matchCaseBox, wholeWordBox, confirmBox,
                 startPositionGroup, directionGroup, replaceButton, replaceAllButton, replaceNextButton, closeButton});

    connect(replaceButton, &QPushButton::clicked, this, &ReplaceDialog::startReplace);
    connect(replaceAllButton, &QPushButton::clicked, this, &ReplaceDialog::replaceAll);
    connect(replaceNextButton, &QPushButton::clicked, this, &ReplaceDialog::continueSearch);
}

void ReplaceDialog::loadOptions()
{
    SearchDialog::loadOptions();
    replaceTextBox->setEditText(replaceText);
    confirmBox->setChecked(confirmEach);
}

void ReplaceDialog::saveOptions()
{
    SearchDialog::saveOptions();
    replaceText = replaceTextBox->currentText();
    // A click on the question box runs no change handler: it is picked up at the next save and
    // does not end the search in progress.
    confirmEach = confirmBox->isChecked();
}

void ReplaceDialog::addReplaceHistory(const QString &text)
{
    addToHistory(replaceTextBox, text);
}

qint64 ReplaceDialog::replaceStep()
{
    TextEdit *edit = editor();
    const qint64 length = findText.size();
    // Replacing "ab" by "xabx" leaves selectedLength at 4, so the next step is asked to pass over
    // 4 units, not 2, and does not match inside the replacement. While selectedLength is 0 the
    // length of the search text is used.
    const qint64 found = runStep(selectedLength > 0 ? selectedLength : length);
    if (found < 0) {
        if (replaceAllActive)
            showMessage(this, QString::number(replaceCount) + QStringLiteral("個の置換を行いました。"),
                        QStringLiteral("置換終了"));
        else
            showMessage(this,
                        QStringLiteral("置換が終了しました。\r\n検索文字列が見つかりませんでした。"),
                        QStringLiteral("置換終了"));
        return -1;
    }
    selectOccurrence(host, *edit, found, length);
    // Set before the question: after a no the occurrence stays in the text, and the next step has
    // to pass over it at its own length.
    selectedLength = length;
    const bool replace =
        !confirmEach
        || showMessage(this, QStringLiteral("この文字列を置換しますか？"), QStringLiteral("置換"),
                       MessageIcon::None, MessageButtons::YesNo)
               == MessageAnswer::Yes;
    if (replace) {
        host.updateCaretStatus(edit);
        replaceOccurrence(*edit, found, length, replaceText);
        selectedLength = replaceText.size();
        ++replaceCount;
        markReplaced();
    }
    host.keepCaretVisible(edit);
    return found;
}

void ReplaceDialog::markReplaced()
{
    // In the compact mode no key release follows a replacement run from the
    // menu (Shift+F3), so nothing else would mark the document modified and
    // the change could be lost without a save prompt.
    if (host.compactActive())
        host.markModified();
}

// Reads the controls and not the saved options, as both callers run it before they store anything.
// An empty replacement is refused too, so neither caller starts a run that merely deletes. The
// first empty field ends the check, which gives one message at a time.
bool ReplaceDialog::checkFields()
{
    if (findTextBox->currentText().isEmpty()) {
        showMessage(this, QStringLiteral("検索文字列を入れてください。"), QStringLiteral("置換"),
                    MessageIcon::Information);
        return false;
    }
    if (replaceTextBox->currentText().isEmpty()) {
        showMessage(this, QStringLiteral("置換文字列を入れてください。"), QStringLiteral("置換"),
                    MessageIcon::Information);
        return false;
    }
    return true;
}

void ReplaceDialog::startReplace()
{
    if (!checkFields())
        return;
    addFindHistory(findTextBox->currentText());
    addReplaceHistory(replaceTextBox->currentText());
    // The history calls put the typed texts back into the fields, so this still reads what the
    // user entered. It has to come before the step, which works on the saved options.
    saveOptions();
    if (replaceStep() >= 0)
        setContinueState();
    // Taken after the switch to the continue state, because saveOptions stored the button as it
    // was before.
    nextEnabled = replaceNextButton->isEnabled();
}

void ReplaceDialog::continueSearch()
{
    // Picks up the question box as it is now, so the user can turn the question on or off between
    // two steps.
    saveOptions();
    replaceStep();
}

void ReplaceDialog::replaceAll()
{
    // Asked before anything is stored: a no leaves options and history as they were.
    if (showMessage(this, QStringLiteral("全てを置換しますか？"), QStringLiteral("置換"),
                    MessageIcon::None, MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    if (!checkFields())
        return;
    addFindHistory(findTextBox->currentText());
    addReplaceHistory(replaceTextBox->currentText());
    // Within the selection, replace-all keeps to it: the selection itself for
    // a new search, the range of the search within it that is in progress
    // otherwise.
    TextEdit *edit = editor();
    qint64 from = 0, to = -1;
    // Index 2 is the search within the selection. A selection at 10 of 30 units gives the range
    // from 10 to 40. isNewSearch is tested first because the range of an earlier search may still
    // be stored; only runStep resets it. Any other index leaves 0 and -1.
    if (startPositionGroup->itemIndex() == 2
        && (isNewSearch() || !continuedSelectionRange(from, to))) {
        from = edit->selStart();
        to = from + edit->selLength();
    }
    // Set one by one instead of through saveOptions, since the run needs a start position,
    // direction and question setting that may differ from the controls.
    findText = findTextBox->currentText();
    replaceText = replaceTextBox->currentText();
    startPosition = 0;
    direction = 1;
    matchCase = matchCaseBox->isChecked();
    wholeWord = wholeWordBox->isChecked();
    confirmEach = false;
    // Stays set until the closing message has returned, so isReplacingAll is true for that long.
    replaceAllActive = true;
    replaceCount = 0;

    // From the top (or the range's start), downward, without asking, each
    // search continuing after the previous replacement: the run always ends,
    // whatever the texts are.
    const ReplaceAllOutcome outcome = replaceAllOccurrences(*edit, *this, replaceText, from, to);
    replaceCount = outcome.count;
    // With a count of 0 the selection and selectedLength are left alone here and the document is
    // not marked.
    if (outcome.count > 0) {
        selectOccurrence(host, *edit, outcome.lastPosition, replaceText.size());
        selectedLength = replaceText.size();
        markReplaced();
        host.keepCaretVisible(edit);
    }
    showMessage(this, QString::number(replaceCount) + QStringLiteral("個の置換を行いました。"),
                QStringLiteral("置換終了"));

    replaceAllActive = false;
    // The run left the controls alone, so this brings back the start position, direction and
    // question setting that the user sees.
    saveOptions();
}

bool ReplaceDialog::textFieldKeyUp(QComboBox *box, int key, Qt::KeyboardModifiers modifiers)
{
    // The base class does the copying or pasting, so it goes first. For Ctrl+C it returns false
    // even when it has copied, hence the test below.
    const bool used = SearchDialog::textFieldKeyUp(box, key, modifiers);
    // This dialog also discards the key after a copy.
    return used || (modifiers == Qt::ControlModifier && key == Qt::Key_C);
}
