#pragma once

#include <QObject>

class QWidget;
class TFileDialog;
class TFontDialog;

// The program's common dialogs: the open and save dialogs of the main
// window's file commands and the font dialog of the settings dialog. The
// main window creates them first and frees them last:
//     DataModule = new TDtMMain(this);
//     DataModule->openDialog()->setInitialDir(Directory);
//     if (DataModule->openDialog()->execute())
//         OpenDocument(DataModule->openDialog()->fileName());
class TDtMMain : public QObject
{
    Q_OBJECT

public:
    explicit TDtMMain(QWidget *owner);

    TFileDialog *openDialog() const { return theOpenDialog; }
    TFileDialog *saveDialog() const { return theSaveDialog; }
    TFontDialog *fontDialog() const { return theFontDialog; }

private:
    TFileDialog *theOpenDialog;
    TFileDialog *theSaveDialog;
    TFontDialog *theFontDialog;
};
