#pragma once

#include "search/SearchDialog.h"

// The find dialog "検索": one search step per press of "検索" (a new search)
// or "次を検索" (continuing from the occurrence found last).
class TFindForm : public TSearchDialog
{
    Q_OBJECT
public:
    TFindForm(SearchHost &host, TTextConfig &config, QWidget *owner);

    QPushButton *Btn_Find = nullptr;
    QPushButton *Btn_NextFind = nullptr;

    // The search step: selects and returns the found position, or reports
    // the end of the search and returns -1.
    qint64 FindNext();
    void Btn_FindClick();
    // "次を検索", and the main window's and the strip's "次を検索" (F3).
    void Btn_NextFindClick();
};
