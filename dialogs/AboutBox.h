#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;

// The about box "バージョン情報": the program's name, icon and version over an
// Ok button. Created per use by the window that opens it, shown modally and
// freed when it closes:
//     AboutBox::showModal(this);
// It stays above every other window of the program until Ok is pressed.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget *owner = nullptr);

    // Creates the box owned by owner, shows it modally and frees it, also
    // when showing it raises an error.
    static void showModal(QWidget *owner);

    // The text of the version label, "Ver 1.0.0" for version 1.0.0.
    static QString versionLabel();

public slots:
    void closeBox();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QFrame *framePanel;
    QLabel *nameLabel;
    QLabel *iconLabel;
    QLabel *versionText;
    QPushButton *okButton;

    void layOut();
    void centreOnScreen();
};
