#pragma once

#include "search/SearchDialog.h"

// The replace dialog "置換": finds occurrences like the find dialog and
// replaces them one at a time (asking first when confirmBox is checked) or
// all at once.
class ReplaceDialog : public SearchDialog
{
    Q_OBJECT
public:
    ReplaceDialog(SearchHost &host, QWidget *owner);

    // The replacements of the run in progress (a 全て置換 or the steps since the last search start).
    qint64 replacementCount() const { return replaceCount; }
    // 全て置換 is running.
    bool isReplacingAll() const { return replaceAllActive; }
    // Each replacement asks first (置換え確認メッセージを表示する).
    bool confirmsEach() const { return confirmEach; }

    void loadOptions() override;
    void saveOptions() override;
    void addReplaceHistory(const QString &text);

    // One search step and the replacement of the occurrence it selects; the
    // found position or -1 (after the end message).
    qint64 replaceStep();
    void startReplace();
    // "次を置換", and the main window's "次を置換" (Shift+F3).
    void continueSearch();
    void replaceAll();

protected:
    bool textFieldKeyUp(QComboBox *box, int key, Qt::KeyboardModifiers modifiers) override;

private:
    bool checkFields();
    void markReplaced();
    // What the last replaceStep left selected: the replacement, or the
    // occurrence when it was not replaced. A continued step steps over it.
    qint64 selectedLength = 0;
    QLabel *replaceLabel = nullptr;
    QComboBox *replaceTextBox = nullptr;
    QCheckBox *confirmBox = nullptr;
    QPushButton *replaceButton = nullptr;
    QPushButton *replaceAllButton = nullptr;
    QPushButton *replaceNextButton = nullptr;
    QString replaceText;
    bool confirmEach = true;
    bool replaceAllActive = false;
    qint64 replaceCount = 0;
};
