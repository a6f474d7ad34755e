#include "app/HEdit.h"

#include "editor/MainForm.h"

#include <QApplication>
#include <QIcon>

int runHEdit(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hedit"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/hedit.png")));

    TMainForm mainForm;
    mainForm.show();
    return app.exec();
}
