#pragma once

#include <QDialog>

class NavigationHost;
class QListWidget;
class QPushButton;
class TTextConfig;

// The mark dialog "マークジャンプ": remembered lines of the main editor
// ("N - text"), kept while the program runs, and a jump to one of them.
class TMarkForm : public QDialog
{
    Q_OBJECT
public:
    TMarkForm(NavigationHost &host, TTextConfig &config, QWidget *owner);

    QListWidget *lb_MarkList = nullptr;
    QPushButton *Btn_Jamp = nullptr;
    QPushButton *Btn_Add = nullptr;
    QPushButton *Btn_Del = nullptr;
    QPushButton *Btn_Close = nullptr;

    // "追加", and the main window's "ﾏｰｸ" (F12): a mark for the caret's line.
    void Btn_AddClick();
    void Btn_DelClick();
    void Btn_JampClick();
    void lb_MarkListClick();
    void Btn_CloseClick();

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
    TTextConfig &config;
};
