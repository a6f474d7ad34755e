#pragma once

class QObject;
class QString;

// What the compact window asks of the main window, which owns the document.
class CompactHost
{
public:
    virtual ~CompactHost() = default;
    virtual void OpenWithDialog() = 0;
    virtual void HistoryItemClick(QObject *item) = 0;
    virtual bool MSaveClick(QObject *sender) = 0;
    virtual void MExitClick() = 0;
    virtual void ShowModifiedTitle() = 0;
};
