#pragma once

#include <QObject>

class QWidget;
class TFileDialog;
class TFontDialog;

// The data module holding the program's common dialogs: the open and save
// dialogs of the main window's file commands and the font dialog of the
// settings dialog. The main window creates it first and frees it last:
//     DataModule = new TDtMMain(this);
//     DataModule->OpenDialog()->setInitialDir(Directory);
//     if (DataModule->OpenDialog()->execute())
//         OpenDocument(DataModule->OpenDialog()->fileName());
class TDtMMain : public QObject
{
    Q_OBJECT

public:
    explicit TDtMMain(QWidget *owner);

    TFileDialog *OpenDialog() const { return openDialog; }
    TFileDialog *SaveDialog() const { return saveDialog; }
    TFontDialog *FontDialog() const { return fontDialog; }

private:
    TFileDialog *openDialog;
    TFileDialog *saveDialog;
    TFontDialog *fontDialog;
};
