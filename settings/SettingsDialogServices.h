#pragma once

#include "platform/FontChoice.h"

#include <functional>

class QWidget;

// What the settings dialog needs from the program around it: the font
// dialog and the main window's title. The dialog sits below both, so the
// window that opens it hands them in.
struct SettingsDialogServices
{
    // Runs the font dialog over owner with font as its choice; true when the
    // user confirmed, font then holding the chosen name and size.
    std::function<bool(QWidget *owner, FontChoice &font)> chooseFont;
    // The main window's title for a document without unsaved changes.
    std::function<void()> updateTitle;
    // Marks the title as modified when the document is (and the title is
    // not locked).
    std::function<void()> showModifiedTitle;
};
