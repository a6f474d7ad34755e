// Test entry shared by every test executable: widgets need an application
// object, which the tests drive on the platform CTest selects (offscreen).
// It is the program's own Application, so exceptions from event handlers
// reach the standard error box (and a test's ScriptedMessageBox).
#include "platform/Application.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
