#pragma once

#include "settings/Color.h"
#include "settings/SettingsDialogServices.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class MultiRowTabWidget;
class QWidget;
class Settings;

// The settings dialog "環境設定". It is filled from the settings when it is
// created; OK writes the settings back through their setters and refreshes
// the main window's title, Cancel stores nothing. Applying the settings to
// the windows and writing the settings file are the caller's work:
//     SettingsDialog dialog(config, services, this);
//     dialog.exec();
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SettingsDialog(Settings &config, SettingsDialogServices services, QWidget *owner = nullptr);
    ~SettingsDialog() override;

    // The client size the dialog keeps.
    static constexpr int fixedClientWidth = 302;
    static constexpr int fixedClientHeight = 344;
    // The text of the colour previews.
    static QString previewText();

    Color pendingTextColor() const { return chosenTextColor; }
    Color pendingBackColor() const { return chosenBackColor; }
    Color pendingCompactTextColor() const { return chosenStripTextColor; }
    Color pendingCompactBackColor() const { return chosenStripBackColor; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSystemPage();
    void buildDialogPage();
    void buildFontPage();
    void buildCompactPage();
    void buildCompactFontPage();
    void fill();

    void onActivated();
    void chooseMainFont();
    void chooseStripFont();
    void checkPlaceButton(QRadioButton *button);
    void updateRestorePosition();
    void storeAndClose();
    void cancel();

    void chooseTextColor(Color c);
    void chooseBackColor(Color c);
    void chooseStripTextColor(Color c);
    void chooseStripBackColor(Color c);

    Settings &settings;
    SettingsDialogServices hostServices;
    bool shownOnce = false;

    Color chosenTextColor = clDefault;
    Color chosenBackColor = clDefault;
    QString chosenFontName;
    qint32 chosenFontSize = 0;
    Color chosenStripTextColor = clDefault;
    Color chosenStripBackColor = clDefault;
    QString chosenStripFontName;
    qint32 chosenStripFontSize = 0;

    MultiRowTabWidget *tabPages = nullptr;
    QWidget *systemPage = nullptr, *dialogPage = nullptr, *fontPage = nullptr, *compactPage = nullptr,
            *compactFontPage = nullptr;
    QPushButton *acceptButton = nullptr, *cancelButton = nullptr;

    // systemPage
    QSpinBox *maxHistoryBox = nullptr, *wrapColumnsBox = nullptr;
    QCheckBox *wordWrapBox = nullptr, *autoIndentBox = nullptr, *startCompactBox = nullptr,
              *restoreSizeBox = nullptr, *restorePositionBox = nullptr;
    // dialogPage
    QCheckBox *suppressReloadCheckBox = nullptr, *suppressExitDialogBox = nullptr, *hideAppTitleBox = nullptr,
              *hideFileTitleBox = nullptr, *showFullPathBox = nullptr;
    // fontPage
    QComboBox *textColorList = nullptr, *backColorList = nullptr;
    QFrame *textColorPanel = nullptr, *backColorPanel = nullptr;
    QLineEdit *colorPreview = nullptr;
    QGroupBox *fontGroupBox = nullptr;
    QLabel *fontNameLabel = nullptr, *fontSizeLabel = nullptr;
    QLineEdit *fontNameField = nullptr, *fontSizeField = nullptr;
    QCheckBox *systemColorBox = nullptr;
    // compactPage
    QRadioButton *placeTopLeftButton = nullptr, *placeTopButton = nullptr, *placeTopRightButton = nullptr,
                 *placeFreeButton = nullptr, *placeBottomLeftButton = nullptr, *placeBottomButton = nullptr,
                 *placeBottomRightButton = nullptr;
    QCheckBox *stripWordWrapBox = nullptr;
    // compactFontPage
    QComboBox *stripTextColorList = nullptr, *stripBackColorList = nullptr;
    QFrame *stripTextColorPanel = nullptr, *stripBackColorPanel = nullptr;
    QLineEdit *stripColorPreview = nullptr;
    QGroupBox *stripFontGroupBox = nullptr;
    QLabel *stripFontNameLabel = nullptr, *stripFontSizeLabel = nullptr;
    QLineEdit *stripFontNameField = nullptr, *stripFontSizeField = nullptr;
    QCheckBox *stripSystemColorBox = nullptr, *inheritFontBox = nullptr;

    // The widgets whose click opens the font dialog for the main editor
    // (first list) or the compact editor (second).
    QList<QObject *> fontClickTargets, stripFontClickTargets;
    QList<QObject *> digitOnlyFields;
};
