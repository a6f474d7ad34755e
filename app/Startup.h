#pragma once

#include "editor/MainWindow.h"

#include <memory>

class Application;
class SingleInstance;
class ReplaceDialog;
class FindDialog;
class Settings;

// The program between its start and the run loop: the single-instance
// guard and the windows the start-up creates.
struct StartedProgram
{
    std::unique_ptr<SingleInstance> mutex; // held by the first instance
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ReplaceDialog> replaceDialog;
    std::unique_ptr<FindDialog> findDialog;
    bool showMainWindow = false;

    StartedProgram();
    StartedProgram(StartedProgram &&) noexcept;
    ~StartedProgram();
};

// The name of the single-instance mutex, one per user logon.
inline constexpr char MutexName[] = "HEDIT_VER1.0";

// Removes what saves killed in an earlier run left unfinished and tells, in a
// message box each, where the old bytes of a file are kept.
void reportKeptCopies(QWidget *owner);

// Tests the guard, sets up the application object (when there is one),
// creates the main window and decides whether the run loop shows it.
StartedProgram startProgram(Settings &config, const MainWindowSetup &setup);

// A logout through the session manager. Allowed to ask, it asks as a close
// of the main window does; true when the session may end (the document was
// saved or the user gave its edits up), false when the user cancelled. Not
// allowed to ask, it keeps the recovery journal for the next start.
bool answerLogout(MainWindow &window, bool mayAsk);

// After the run loop: the first instance releases the mutex, then the windows
// go (the main window writes the settings file as it goes).
void finishProgram(StartedProgram &program, const Settings &config);
