/*
 * Searches the editor's text one occurrence at a time from a small tool window. The constructor
 * adds a text box and two search buttons to the option controls the base class has already built,
 * then hands both buttons over as the primary and the next button. A press saves the controls as
 * options, runs one step and selects what it found. The first success swaps the two buttons, so
 * that later presses continue the search.
 */
#include "search/FindDialog.h"

#include "platform/MessageBox.h"
#include "textview/TextEdit.h"
#include "search/EditorSearch.h"
#include "search/RadioButtonGroup.h"
#include "search/SearchHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

FindDialog::FindDialog(SearchHost &host, QWidget *owner)
    : SearchDialog(host, owner)
{
    setObjectName(QStringLiteral("findDialog"));
    setWindowTitle(QStringLiteral("検索"));
    setFixedSize(324, 175);

    findLabel = new QLabel(QStringLiteral("検索文字列"), this);
    findLabel->setObjectName(QStringLiteral("findLabel"));
    findLabel->setGeometry(9, 20, 60, 12);
    findTextBox = createTextBox(QStringLiteral("findTextBox"), QRect(74, 16, 233, 20), findText);
    // The label names the box for a screen reader.
    findLabel->setBuddy(findTextBox);
    matchCaseBox->setGeometry(14, 52, 164, 17);
    wholeWordBox->setGeometry(14, 76, 84, 17);
    findButton = new QPushButton(QStringLiteral("検索"), this);
    findButton->setObjectName(QStringLiteral("findButton"));
    findButton->setGeometry(227, 44, 83, 18);
    findNextButton = new QPushButton(QStringLiteral("次を検索"), this);
    findNextButton->setObjectName(QStringLiteral("findNextButton"));
    findNextButton->setGeometry(228, 68, 83, 18);
    closeButton->setGeometry(227, 93, 83, 18);
    startPositionGroup->setGeometry(10, 102, 181, 68);
    directionGroup->setGeometry(201, 119, 112, 51);
    // Needs both buttons to exist already, as the state switches of the base class use the
    // pointers without a check.
    setButtons(findButton, findNextButton);
    setTabChain({findTextBox, matchCaseBox, wholeWordBox, startPositionGroup, directionGroup,
                 findButton, findNextButton, closeButton});

    connect(findButton, &QPushButton::clicked, this, &FindDialog::startSearch);
    connect(findNextButton, &QPushButton::clicked, this, &FindDialog::continueSearch);
}

qint64 FindDialog::findStep()
{
    TextEdit *edit = editor();
    // The length comes from the saved text, not the control, so callers run saveOptions first.
    const qint64 found = runStep(findText.size());
    if (found < 0) {
        showMessage(this, QStringLiteral("検索が終了しました。\r\n検索文字列が見つかりませんでした。"),
                    QStringLiteral("検索終了"));
        return -1;
    }
    selectOccurrence(host, *edit, found, findText.size());
    if (!host.compactActive())
        host.keepCaretVisible(edit);
    return found;
}

void FindDialog::startSearch()
{
    const QString text = findTextBox->currentText();
    if (text.isEmpty()) {
        showMessage(this, QStringLiteral("検索文字列を入れてください。"), QStringLiteral("検索"),
                    MessageIcon::Information);
        return;
    }
    addFindHistory(text);
    saveOptions();
    if (findStep() >= 0)
        setContinueState();
    // saveOptions ran before the buttons changed, so the flag is taken again here; loadOptions
    // restores the next button from it.
    nextEnabled = findNextButton->isEnabled();
}

void FindDialog::continueSearch()
{
    saveOptions();
    findStep();
}
