#pragma once

#include <QDialog>

class NavigationHost;
class QLabel;
class QLineEdit;
class QPushButton;

// The go-to-line dialog "指定行": the main editor's caret to the start of a
// typed one-based line number. Stays open after a jump.
class GoToLineDialog : public QDialog
{
    Q_OBJECT
public:
    GoToLineDialog(NavigationHost &host, QWidget *owner);

    // Checks the number against the line count and moves the caret. A text
    // that is no line number raises PlatformError (the general error box).
    void goToTypedLine();
    void closeDialog();

    // The main window's "指定行(&J)...": placed 50 pixels right of and below
    // the main window's top-left corner, then shown.
    void showBeside(const QPoint &mainTopLeft);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    NavigationHost &host;
    QLabel *promptLabel = nullptr;
    QLineEdit *lineField = nullptr;
    QPushButton *goButton = nullptr;
    QPushButton *closeButton = nullptr;
};
