#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class CompactHost;
class TMenuItem;
class TPopupMenu;
class TRichEdit;
class TTextConfig;
class TTrayIcon;

// The compact strip: a borderless, one-line window with a thin sizing frame
// that holds the document while the compact mode shows. Everything is
// reached through its popup menu and the notification-area icon's menu.
class TCommandForm : public QWidget
{
    Q_OBJECT
public:
    explicit TCommandForm(CompactHost &host, QWidget *owner = nullptr);
    ~TCommandForm() override;

    // Thickness of the sizing frame around the editor, in pixels.
    static constexpr int FrameWidth = 3;
    // The outer width before any placement: a client 237 wide.
    static constexpr int DesignWidth = 237 + 2 * FrameWidth;

    // The height of the client area (inside the frame), the editor filling it.
    void setClientHeight(int height);
    int clientHeight() const;

    // Places and sizes the strip by a placement code; the height stays.
    void PlaceWindow(quint32 code);
    // CompactTop, CompactLeft, CompactWidth := the strip's outer geometry.
    void StoreGeometry();
    // The work area or the screen changed: the strip goes to its placement
    // in the new work area (the free placement only stays inside the screen).
    void followWorkArea();

    // The strip's history submenu "開き直す(&R)".
    void BuildCompactHistoryMenu(const QStringList &list, int maxHistory);

    // ---- Event handlers and commands ---------------------------------------
    void Edt_ComdChange();
    void Edt_ComdKeyDown(quint16 &key, unsigned shift);
    void Edt_ComdKeyUp(quint16 &key, unsigned shift);
    void Edt_ComdSelectionChange();
    void PMMemoPopup();
    void TaskMenuPopup();
    // The compact popup's open command, and a history item's.
    void openFile();
    void openHistoryItem(QObject *item);
    void PMSaveClick();
    void PMUndoClick();
    void PMCopyClick();
    void PMCutClick();
    void PMPasteClick();
    void PMDeleteClick();
    void PMSelectAllClick();
    void PMM_FileTopClick();
    void PMM_FileButtomClick();
    void PMFindClick();
    void PMNextFindClick();
    void Help1Click();
    void PMIniClick();
    void PMAboutClick();
    // What the six items of 再配置 do, each with its placement code.
    void placeStripAt(quint32 code);
    void PMMiniClick();
    void PMRestClick();
    void PMM_ModeExitClick();
    void PMM_AppExitClick();
    void TrayIconMouseDown();

    // The caret hint shown as the strip's tool tip, "12行目:5文字目".
    QString caretHint() const { return toolTip(); }

    // ---- Widgets --------------------------------------------------------------
    TRichEdit *Edt_Comd = nullptr;
    TPopupMenu *PMMemo = nullptr;
    TMenuItem *PMLineView = nullptr, *PMOpen = nullptr, *PMSave = nullptr, *PMHistory = nullptr,
              *PMUndo = nullptr, *PMCopy = nullptr, *PMCut = nullptr, *PMPaste = nullptr,
              *PMDelete = nullptr, *PMSelectAll = nullptr, *PMM_FileTop = nullptr,
              *PMM_FileButtom = nullptr, *PMFind = nullptr, *PMNextFind = nullptr,
              *Help1 = nullptr, *PMIni = nullptr, *PMRePaint = nullptr, *PMTop = nullptr,
              *PMBottom = nullptr, *PMLeftTop = nullptr, *PMLeftBottom = nullptr,
              *PMRightTop = nullptr, *PMRightBottom = nullptr, *PMMini = nullptr,
              *PMM_ModeExit = nullptr, *PMM_AppExit = nullptr;
    TTrayIcon *trayIcon = nullptr;
    TPopupMenu *TaskMenu = nullptr;
    TMenuItem *MenuItem19 = nullptr, *PMAbout = nullptr, *MenuItem20 = nullptr,
              *PMRest = nullptr, *MenuItem24 = nullptr, *MenuItem25 = nullptr;

    // ---- State ---------------------------------------------------------------
    quint16 LastKey = 0;
    bool IndentArmed = true;
    bool IndentInProgress = false;
    bool Loading = false;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void buildMenus();
    // Runs an open that loads into the strip's editor, then shows its start.
    void openInStrip(const std::function<void()> &open);
    void FormShow();
    void FormResize();
    void markModified();
    int frameHit(QPoint pos) const;

    CompactHost &Host;
    TTextConfig &Cfg;
};
