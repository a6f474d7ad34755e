#pragma once

#include "search/SearchDialog.h"

// The replace dialog "置換": finds occurrences like the find dialog and
// replaces them one at a time (asking first when cb_Question is checked) or
// all at once.
class TExcForm : public TSearchDialog
{
    Q_OBJECT
public:
    TExcForm(SearchHost &host, TTextConfig &config, QWidget *owner);

    QLabel *Label1 = nullptr;
    QComboBox *cb_ExcText = nullptr;
    QCheckBox *cb_Question = nullptr;
    QPushButton *btn_Exc = nullptr;
    QPushButton *btn_AllExc = nullptr;
    QPushButton *btn_NextExc = nullptr;

    QString ReplaceText;
    bool ConfirmEach = true;
    bool ReplaceAllActive = false;
    qint64 ReplaceCount = 0;

    void LoadOptions() override;
    void SaveOptions() override;
    void AddReplaceHistory(const QString &text);

    // One search step and the replacement of the occurrence it selects; the
    // found position or -1 (after the end message).
    qint64 ReplaceNext();
    void btn_ExcClick();
    // "次を置換", and the main window's "次を置換" (Shift+F3).
    void Btn_NextFindClick();
    void btn_AllExcClick();

protected:
    bool CB_FindTextKeyUp(QComboBox *box, int key, Qt::KeyboardModifiers modifiers) override;

private:
    bool checkFields();
    void markReplaced();
    // What the last ReplaceNext left selected: the replacement, or the
    // occurrence when it was not replaced. A continued step steps over it.
    qint64 selectedLength = 0;
};
