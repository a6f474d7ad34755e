#pragma once

#include <QString>

// The saved options of a search dialog, copied from its controls by
// SaveOptions and back by LoadOptions. Both search dialogs carry them under
// these names; the engine reads nothing else of a dialog.
struct TSearchOptions
{
    QString FindText;
    int StartPosition = 1; // 0 from the top, 1 from the caret, 2 within the selection
    int Direction = 1;     // 0 upward, 1 downward
    bool MatchCase = false;
    bool WholeWord = false;
    bool NextEnabled = false; // the dialog's next button was enabled at the last save
};
