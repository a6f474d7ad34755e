/*
 * Builds the "検索" window and runs its searches. Both buttons end up in FindNext, which has the
 * base class look for the text and then selects the occurrence in the editor or shows the end
 * message. FindNext works from FindText and not from the field, so both handlers call SaveOptions
 * before it.
 */
#include "search/FindForm.h"

#include "platform/MessageBox.h"
#include "platform/richedit/RichEdit.h"
#include "search/EditorSearch.h"
#include "search/RadioGroup.h"
#include "search/SearchHost.h"
#include "settings/TextConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TFindForm::TFindForm(SearchHost &host, TTextConfig &config, QWidget *owner)
    : TSearchDialog(host, config, owner)
{
    setObjectName(QStringLiteral("FindForm"));
    setWindowTitle(QStringLiteral("検索"));
    setFixedSize(324, 175);

    lbl_FindCaption = new QLabel(QStringLiteral("検索文字列"), this);
    lbl_FindCaption->setObjectName(QStringLiteral("lbl_FindCaption"));
    lbl_FindCaption->setGeometry(9, 20, 60, 12);
    CB_FindText = createTextBox(QStringLiteral("CB_FindText"), QRect(74, 16, 233, 20), FindText);
    CB_bsString->setGeometry(14, 52, 164, 17);
    CB_StringMach->setGeometry(14, 76, 84, 17);
    Btn_Find = new QPushButton(QStringLiteral("検索"), this);
    Btn_Find->setObjectName(QStringLiteral("Btn_Find"));
    Btn_Find->setGeometry(227, 44, 83, 18);
    Btn_NextFind = new QPushButton(QStringLiteral("次を検索"), this);
    Btn_NextFind->setObjectName(QStringLiteral("Btn_NextFind"));
    Btn_NextFind->setGeometry(228, 68, 83, 18);
    Btn_Cansel->setGeometry(227, 93, 83, 18);
    RG_FindStartPosition->setGeometry(10, 102, 181, 68);
    RG_Find->setGeometry(201, 119, 112, 51);
    setButtons(Btn_Find, Btn_NextFind);
    // The controls that this constructor only places exist before CB_FindText does, so the order
    // of creation would not start the Tab order at the text field.
    setTabChain({CB_FindText, CB_bsString, CB_StringMach, RG_FindStartPosition, RG_Find,
                 Btn_Find, Btn_NextFind, Btn_Cansel});

    connect(Btn_Find, &QPushButton::clicked, this, &TFindForm::Btn_FindClick);
    connect(Btn_NextFind, &QPushButton::clicked, this, &TFindForm::Btn_NextFindClick);
}

qint64 TFindForm::FindNext()
{
    TRichEdit *edit = editor();
    const qint64 found = runStep(FindText.size());
    if (found < 0) {
        showMessage(this, QStringLiteral("検索が終了しました。\r\n検索文字列が見つかりませんでした。"),
                    QStringLiteral("検索終了"));
        // The message has been shown by now, so callers need only the sign of the result.
        return -1;
    }
    selectOccurrence(host, *edit, found, FindText.size());
    if (!config.CompactActive)
        host.keepCaretVisible(edit);
    return found;
}

void TFindForm::Btn_FindClick()
{
    const QString text = CB_FindText->currentText();
    if (text.isEmpty()) {
        showMessage(this, QStringLiteral("検索文字列を入れてください。"), QStringLiteral("検索"),
                    MessageIcon::Information);
        return;
    }
    AddFindHistory(text);
    SaveOptions();
    // Only a hit leads to the continue state; a search without one leaves the buttons as they are.
    if (FindNext() >= 0)
        setContinueState();
    // Read last, because setContinueState may just have changed the button.
    NextEnabled = Btn_NextFind->isEnabled();
}

void TFindForm::Btn_NextFindClick()
{
    SaveOptions();
    FindNext();
}
