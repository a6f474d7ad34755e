#include "editor/MainForm.h"

#include <QLabel>

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("ひそりエディタ"));
    auto *label = new QLabel(QStringLiteral("ひそりエディタ　表示の確認：漢字かなカナ"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(640, 480);
}
