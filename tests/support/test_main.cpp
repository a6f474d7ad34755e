// Test entry shared by every test executable: widgets need an application
// object, which the tests drive on the platform CTest selects (offscreen).
// It is the program's own Application, so exceptions from event handlers
// reach the standard error box (and a test's ScriptedMessageBox).
#include "platform/Application.h"

#include <QFile>

#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    // What saves keep against a crash goes to a cache of the run's own, never
    // the user's.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    // So do the recovery journals.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    // Nor does the desktop's list of recent files get the tests' files.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
