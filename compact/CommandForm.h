#pragma once

#include <QStringList>
#include <QWidget>

class CompactHost;
class TMenuItem;
class TPopupMenu;
class TRichEdit;

// The compact strip: a borderless, one-line window that holds the document
// while the compact mode shows.
class TCommandForm : public QWidget
{
    Q_OBJECT
public:
    explicit TCommandForm(CompactHost &host, QWidget *owner = nullptr);
    ~TCommandForm() override;

    // The height of the client area, the editor filling it.
    void setClientHeight(int height);

    // The strip's history submenu "開き直す(&R)".
    void BuildCompactHistoryMenu(const QStringList &list, int maxHistory);
    // The compact popup's open command and every history item.
    void PMOpenClick(QObject *sender);

    TRichEdit *Edt_Comd = nullptr;
    TPopupMenu *PMMemo = nullptr;
    TMenuItem *PMOpen = nullptr;
    TMenuItem *PMHistory = nullptr;

    quint16 LastKey = 0;
    bool IndentArmed = true;
    bool IndentInProgress = false;
    bool Loading = false;

private:
    CompactHost &Host;
};
