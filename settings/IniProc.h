#pragma once

#include "settings/Color.h"
#include "settings/IniProcServices.h"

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
class TPageControl;
class QWidget;
class TTextConfig;

// The settings dialog "環境設定". It is filled from the settings when it is
// created; OK writes the settings back through their setters and refreshes
// the main window's title, Cancel stores nothing. Applying the settings to
// the windows and writing the settings file are the caller's work:
//     TIniProc dialog(config, services, this);
//     dialog.exec();
class TIniProc : public QDialog
{
    Q_OBJECT
public:
    TIniProc(TTextConfig &config, IniProcServices services, QWidget *owner = nullptr);
    ~TIniProc() override;

    // The client size the dialog keeps.
    static constexpr int ClientWidth = 302;
    static constexpr int ClientHeight = 344;
    // The text of the colour previews.
    static QString previewText();

    TColor pendingTextColor() const { return PendingTextColor; }
    TColor pendingBackColor() const { return PendingBackColor; }
    TColor pendingCompactTextColor() const { return PendingCompactTextColor; }
    TColor pendingCompactBackColor() const { return PendingCompactBackColor; }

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

    void FormActivate();
    void gb_FontClick();
    void gb_HFontClick();
    void rb_LeftTopClick(QRadioButton *button);
    void cb_ReWinSizeClick();
    void Btn_ExitClick();
    void Btn_CancelClick();

    void ApplyTextColor(TColor c);
    void ApplyBackColor(TColor c);
    void ApplyCompactTextColor(TColor c);
    void ApplyCompactBackColor(TColor c);

    TTextConfig &Cfg;
    IniProcServices Services;
    bool Activated = false;

    TColor PendingTextColor = clDefault;
    TColor PendingBackColor = clDefault;
    QString PendingFontName;
    qint32 PendingFontSize = 0;
    TColor PendingCompactTextColor = clDefault;
    TColor PendingCompactBackColor = clDefault;
    QString PendingCompactFontName;
    qint32 PendingCompactFontSize = 0;

    TPageControl *PC_Option = nullptr;
    QWidget *TS_System = nullptr, *TS_Dialog = nullptr, *TS_Font = nullptr, *TS_HMode = nullptr,
            *TS_HFont = nullptr;
    QPushButton *Btn_Exit = nullptr, *Btn_Cancel = nullptr;

    // TS_System
    QSpinBox *UD_MaxHist = nullptr, *UD_MaxNum = nullptr;
    QCheckBox *cb_WordWrap = nullptr, *CB_AutoIndent = nullptr, *cb_HMode = nullptr,
              *cb_ReWinSize = nullptr, *cb_Position = nullptr;
    // TS_Dialog
    QCheckBox *cb_ReloadDlg = nullptr, *cb_EndDlg = nullptr, *cb_TitleBar = nullptr,
              *cb_FileBar = nullptr, *cb_FullPath = nullptr;
    // TS_Font
    QComboBox *cb_SColor = nullptr, *cb_BColor = nullptr;
    QFrame *PlSColor = nullptr, *PlBColor = nullptr;
    QLineEdit *Red_Color = nullptr;
    QGroupBox *gb_Font = nullptr;
    QLabel *lbl_FontName = nullptr, *lbl_Point = nullptr;
    QLineEdit *Mem_FontName = nullptr, *Mem_FontSize = nullptr;
    QCheckBox *CB_SystemColor = nullptr;
    // TS_HMode
    QRadioButton *rb_LeftTop = nullptr, *rb_Top = nullptr, *rb_RightTop = nullptr,
                 *rb_Nini = nullptr, *rb_LeftBottom = nullptr, *rb_Bottom = nullptr,
                 *rb_RightBottom = nullptr;
    QCheckBox *cb_HMWWrap = nullptr;
    // TS_HFont
    QComboBox *cb_HSColor = nullptr, *cb_HBColor = nullptr;
    QFrame *PlHSColor = nullptr, *PlHBColor = nullptr;
    QLineEdit *Red_HColor = nullptr;
    QGroupBox *gb_HFont = nullptr;
    QLabel *lbl_HFontName = nullptr, *lbl_HPoint = nullptr;
    QLineEdit *Mem_HFontName = nullptr, *Mem_HFontSize = nullptr;
    QCheckBox *CB_HSystemColor = nullptr, *cb_SystemFontSet = nullptr;

    // The widgets whose click opens the font dialog for the main editor
    // (first list) or the compact editor (second).
    QList<QObject *> FontClickers, HFontClickers;
    QList<QObject *> DigitOnly;
};
