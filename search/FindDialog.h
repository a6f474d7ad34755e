#pragma once

#include "search/SearchDialog.h"

// The find dialog "検索": one search step per press of "検索" (a new search)
// or "次を検索" (continuing from the occurrence found last).
class FindDialog : public SearchDialog
{
    Q_OBJECT
public:
    FindDialog(SearchHost &host, QWidget *owner);

    // The search step: selects and returns the found position, or reports
    // the end of the search and returns -1.
    qint64 findStep();
    void startSearch();
    // "次を検索", and the main window's and the strip's "次を検索" (F3).
    void continueSearch();

private:
    QPushButton *findButton = nullptr;
    QPushButton *findNextButton = nullptr;
};
