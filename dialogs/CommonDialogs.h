#pragma once

#include <QObject>

class QWidget;
class FileDialog;
class FontDialog;

// The program's common dialogs: the open and save dialogs of the main
// window's file commands and the font dialog of the settings dialog. The
// main window creates them first and frees them last:
//     commonDialogs = new CommonDialogs(this);
//     commonDialogs->openDialog()->setInitialDir(Directory);
//     if (commonDialogs->openDialog()->execute())
//         openDocument(commonDialogs->openDialog()->fileName());
class CommonDialogs : public QObject
{
    Q_OBJECT

public:
    explicit CommonDialogs(QWidget *owner);

    FileDialog *openDialog() const { return theOpenDialog; }
    FileDialog *saveDialog() const { return theSaveDialog; }
    FontDialog *fontDialog() const { return theFontDialog; }

private:
    FileDialog *theOpenDialog;
    FileDialog *theSaveDialog;
    FontDialog *theFontDialog;
};
