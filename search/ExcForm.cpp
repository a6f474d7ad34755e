/*
 * Runs the replace dialog, either one occurrence at a time or over a whole range at once. Single
 * steps go through ReplaceNext, which searches with the base class's runStep, selects the hit,
 * asks if required and then replaces it. Replace-all bypasses that path and hands a range to
 * replaceAllOccurrences. Both work from the option fields rather than from the controls, so the
 * click handlers copy the controls into the fields before they search. selectedLength carries the
 * size of what one step left selected into the next.
 */
#include "search/ExcForm.h"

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

TExcForm::TExcForm(SearchHost &host, TTextConfig &config, QWidget *owner)
    : TSearchDialog(host, config, owner)
{
    setObjectName(QStringLiteral("ExcForm"));
    setWindowTitle(QStringLiteral("置換"));
    setFixedSize(324, 228);

    lbl_FindCaption = new QLabel(QStringLiteral("検索文字列"), this);
    lbl_FindCaption->setObjectName(QStringLiteral("lbl_FindCaption"));
    lbl_FindCaption->setGeometry(9, 16, 60, 12);
    Label1 = new QLabel(QStringLiteral("置換文字列"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(9, 45, 60, 12);
    CB_FindText = createTextBox(QStringLiteral("CB_FindText"), QRect(75, 12, 233, 20), FindText);
    cb_ExcText = createTextBox(QStringLiteral("cb_ExcText"), QRect(74, 41, 233, 20), ReplaceText);
    // The option boxes, the radio groups and Btn_Cansel already exist when this body runs, because
    // the base class makes them; here they just get their places.
    CB_bsString->setGeometry(14, 69, 164, 18);
    CB_StringMach->setGeometry(14, 96, 84, 17);
    cb_Question = new QCheckBox(QStringLiteral("置換え確認メッセージを表示する"), this);
    cb_Question->setObjectName(QStringLiteral("cb_Question"));
    cb_Question->setGeometry(14, 123, 194, 17);
    cb_Question->setChecked(ConfirmEach);
    btn_Exc = new QPushButton(QStringLiteral("置換"), this);
    btn_Exc->setObjectName(QStringLiteral("btn_Exc"));
    btn_Exc->setGeometry(229, 68, 84, 19);
    btn_AllExc = new QPushButton(QStringLiteral("全て置換"), this);
    btn_AllExc->setObjectName(QStringLiteral("btn_AllExc"));
    btn_AllExc->setGeometry(229, 91, 84, 19);
    btn_NextExc = new QPushButton(QStringLiteral("次を置換"), this);
    btn_NextExc->setObjectName(QStringLiteral("btn_NextExc"));
    btn_NextExc->setGeometry(229, 115, 84, 19);
    Btn_Cansel->setGeometry(229, 138, 84, 19);
    RG_FindStartPosition->setGeometry(10, 148, 181, 68);
    RG_Find->setGeometry(201, 165, 112, 51);
    // With auto-default off, this button does not become the dialog's default when it gets the
    // focus, so Enter does not start a replace-all that way.
    btn_AllExc->setAutoDefault(false);
    setButtons(btn_Exc, btn_NextExc);
    setTabChain({CB_FindText, cb_ExcText, CB_bsString, CB_StringMach, cb_Question,
                 RG_FindStartPosition, RG_Find, btn_Exc, btn_AllExc, btn_NextExc, Btn_Cansel});

    connect(btn_Exc, &QPushButton::clicked, this, &TExcForm::btn_ExcClick);
    connect(btn_AllExc, &QPushButton::clicked, this, &TExcForm::btn_AllExcClick);
    connect(btn_NextExc, &QPushButton::clicked, this, &TExcForm::Btn_NextFindClick);
}

void TExcForm::LoadOptions()
{
    TSearchDialog::LoadOptions();
    cb_ExcText->setEditText(ReplaceText);
    cb_Question->setChecked(ConfirmEach);
}

void TExcForm::SaveOptions()
{
    TSearchDialog::SaveOptions();
    ReplaceText = cb_ExcText->currentText();
    ConfirmEach = cb_Question->isChecked();
}

void TExcForm::AddReplaceHistory(const QString &text)
{
    addToHistory(cb_ExcText, text);
}

qint64 TExcForm::ReplaceNext()
{
    TRichEdit *edit = editor();
    const qint64 length = FindText.size();
    // A continued step has to pass over what the previous one left selected. With "ab" replaced by
    // "abcd" that is 4 characters after a Yes and 2 after a No. Zero, as before the first step,
    // falls back to the length of the search text.
    const qint64 found = runStep(selectedLength > 0 ? selectedLength : length);
    if (found < 0) {
        if (ReplaceAllActive)
            showMessage(this, QString::number(ReplaceCount) + QStringLiteral("個の置換を行いました。"),
                        QStringLiteral("置換終了"));
        else
            showMessage(this,
                        QStringLiteral("置換が終了しました。\r\n検索文字列が見つかりませんでした。"),
                        QStringLiteral("置換終了"));
        return -1;
    }
    // Selecting comes before the question, so that the user sees which occurrence is meant.
    selectOccurrence(host, *edit, found, length);
    // Set before the answer is known: a No keeps the occurrence's own length for the next step, a
    // Yes overwrites it below.
    selectedLength = length;
    const bool replace =
        !ConfirmEach
        || showMessage(this, QStringLiteral("この文字列を置換しますか？"), QStringLiteral("置換"),
                       MessageIcon::None, MessageButtons::YesNo)
               == MessageAnswer::Yes;
    if (replace) {
        host.updateCaretStatus(edit);
        replaceOccurrence(*edit, found, length, ReplaceText);
        selectedLength = ReplaceText.size();
        ++ReplaceCount;
        markReplaced();
    }
    // Reached after a No as well. The position is returned either way, so -1 means that nothing
    // was found, not that nothing was replaced.
    host.keepCaretVisible(edit);
    return found;
}

void TExcForm::markReplaced()
{
    // In the compact mode no key release follows a replacement run from the
    // menu (Shift+F3), so nothing else would mark the document modified and
    // the change could be lost without a save prompt.
    if (config.CompactActive)
        host.markModified();
}

// Tests the controls, not the fields, so it can run before the options are saved. The first empty
// box ends the check, which means one message at a time.
bool TExcForm::checkFields()
{
    if (CB_FindText->currentText().isEmpty()) {
        showMessage(this, QStringLiteral("検索文字列を入れてください。"), QStringLiteral("置換"),
                    MessageIcon::Information);
        return false;
    }
    if (cb_ExcText->currentText().isEmpty()) {
        showMessage(this, QStringLiteral("置換文字列を入れてください。"), QStringLiteral("置換"),
                    MessageIcon::Information);
        return false;
    }
    return true;
}

void TExcForm::btn_ExcClick()
{
    if (!checkFields())
        return;
    AddFindHistory(CB_FindText->currentText());
    AddReplaceHistory(cb_ExcText->currentText());
    SaveOptions();
    // The dialog enters its continue state after a hit, even one the user declined to replace; a
    // failed search leaves the state alone.
    if (ReplaceNext() >= 0)
        setContinueState();
    NextEnabled = btn_NextExc->isEnabled();
}

void TExcForm::Btn_NextFindClick()
{
    // Saving first makes edits to the texts or options since the last step count for this one.
    SaveOptions();
    ReplaceNext();
}

void TExcForm::btn_AllExcClick()
{
    if (showMessage(this, QStringLiteral("全てを置換しますか？"), QStringLiteral("置換"),
                    MessageIcon::None, MessageButtons::YesNo)
        != MessageAnswer::Yes)
        return;
    if (!checkFields())
        return;
    AddFindHistory(CB_FindText->currentText());
    AddReplaceHistory(cb_ExcText->currentText());
    // Within the selection, replace-all keeps to it: the selection itself for
    // a new search, the range of the search within it that is in progress
    // otherwise.
    TRichEdit *edit = editor();
    // These values stand for the whole text: from its start, with -1 as the end.
    qint64 from = 0, to = -1;
    if (RG_FindStartPosition->itemIndex() == 2
        && (isNewSearch() || !continuedSelectionRange(from, to))) {
        // The end is exclusive: a selection of 30 characters starting at 20 gives the range 20 to
        // 50.
        from = edit->SelStart();
        to = from + edit->SelLength();
    }
    // This object is itself the options argument of replaceAllOccurrences, so the fields must be
    // filled before that call. The search text and the case and whole-word settings are read from
    // them, while the range travels separately in from and to.
    FindText = CB_FindText->currentText();
    ReplaceText = cb_ExcText->currentText();
    StartPosition = 0;
    Direction = 1;
    MatchCase = CB_bsString->isChecked();
    WholeWord = CB_StringMach->isChecked();
    ConfirmEach = false;
    ReplaceAllActive = true;
    ReplaceCount = 0;

    // From the top (or the range's start), downward, without asking, each
    // search continuing after the previous replacement: the run always ends,
    // whatever the texts are.
    const ReplaceAllOutcome outcome = replaceAllOccurrences(*edit, *this, ReplaceText, from, to);
    ReplaceCount = outcome.count;
    if (outcome.count > 0) {
        // The call above leaves the selection to its caller. Its lastPosition already allows for
        // the shift from earlier replacements: with 2-character hits at 0, 5 and 10 and a
        // 4-character replacement it is 10 + 2 * 2 = 14, and 14 to 18 gets selected.
        selectOccurrence(host, *edit, outcome.lastPosition, ReplaceText.size());
        selectedLength = ReplaceText.size();
        markReplaced();
        host.keepCaretVisible(edit);
    }
    showMessage(this, QString::number(ReplaceCount) + QStringLiteral("個の置換を行いました。"),
                QStringLiteral("置換終了"));

    ReplaceAllActive = false;
    // Reads the controls again, which also gives ConfirmEach the state of cb_Question back after
    // the run had forced it to false.
    SaveOptions();
}

bool TExcForm::CB_FindTextKeyUp(QComboBox *box, int key, Qt::KeyboardModifiers modifiers)
{
    // The base handler runs first for each key, Ctrl+C included, so its own effects are kept. The
    // modifier test is exact: Ctrl+Shift+C does not match.
    const bool used = TSearchDialog::CB_FindTextKeyUp(box, key, modifiers);
    // This dialog also discards the key after a copy.
    return used || (modifiers == Qt::ControlModifier && key == Qt::Key_C);
}
