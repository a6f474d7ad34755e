#pragma once

#include <QString>

// The saved options of a search dialog, copied from its controls by
// saveOptions and back by loadOptions. Both search dialogs carry them under
// these names; the engine reads nothing else of a dialog.
struct SearchOptions
{
    QString findText;
    int startPosition = 1; // 0 from the top, 1 from the caret, 2 within the selection
    int direction = 1;     // 0 upward, 1 downward
    bool matchCase = false;
    bool wholeWord = false;
    bool nextEnabled = false; // the dialog's next button was enabled at the last save
};
