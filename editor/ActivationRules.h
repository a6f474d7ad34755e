#pragma once

// The program's own boxes and dialogs take the focus with them when they
// close, and the window system hands it back a moment later: to the toolkit
// that is the program losing and regaining the activation. The check for
// changes made on disk by other programs is meant for a return from another
// program only, so the two are told apart by where the focus was.

// True when losing the activation means the user went to another program:
// the program's window that had the focus is still on the screen (the focus
// went elsewhere), or it is one of its main windows (hidden by a command,
// the user may work elsewhere before coming back). False when it was a box
// or dialog that has just closed.
constexpr bool focusLeftTheProgram(bool windowExists, bool windowIsDialog, bool windowVisible)
{
    return windowExists && (windowVisible || !windowIsDialog);
}

// Whether an activation of the program is a return from another program.
class ReturnFromOutside
{
public:
    // The program lost the activation; `left` as focusLeftTheProgram says.
    void deactivated(bool left)
    {
        if (left)
            hasLeft = true;
    }
    // The program is active again: true when it comes back from another
    // program (or is activated for the first time).
    bool activated()
    {
        const bool returned = hasLeft;
        hasLeft = false;
        return returned;
    }

private:
    bool hasLeft = true;
};
