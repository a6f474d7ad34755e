#pragma once

#include <QDialog>

class NavigationHost;
class QListWidget;
class QPushButton;

// The mark dialog "マークジャンプ": remembered lines of the main editor
// ("N - text"), kept while the program runs, and a jump to one of them.
class MarksDialog : public QDialog
{
    Q_OBJECT
public:
    MarksDialog(NavigationHost &host, QWidget *owner);

    // "追加", and the main window's "ﾏｰｸ" (F12): a mark for the caret's line.
    void addMark();
    void deleteMark();
    void jumpToMark();
    void enableMarkButtons();
    void closeDialog();

    // The entries, in the order they were added.
    QStringList marks() const;
    // Empties the list (a document was opened); the buttons stay as they are.
    void clearMarks();
    // The main window's "ﾏｰｸｼﾞｬﾝﾌﾟ": placed just right of where the go-to-line
    // dialog opens, then shown.
    void showBeside(const QPoint &mainTopLeft, int jumpDialogWidth);

protected:
    void reject() override;

private:
    bool warnWithoutSelection();
    NavigationHost &host;
    QListWidget *markList = nullptr;
    QPushButton *jumpButton = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *closeButton = nullptr;
};
