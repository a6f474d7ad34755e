#include "editor/ActivationRules.h"

#include <gtest/gtest.h>

TEST(ActivationRules, OnlyAFocusTakenByAnotherProgramLeavesIt)
{
    struct Row { bool exists, dialog, visible, left; const char *what; };
    const Row rows[] = {
        {true, false, true, true, "the main window still shown: another program took the focus"},
        {true, true, true, true, "a dialog still shown: another program took the focus"},
        {false, false, false, false, "a message box that closed and is gone"},
        {true, true, false, false, "a dialog that has just been hidden"},
        {true, false, false, true, "the main window hidden by a command: the user may go elsewhere"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(focusLeftTheProgram(r.exists, r.dialog, r.visible), r.left) << r.what;
}

TEST(ActivationRules, OnlyAReturnFromOutsideCounts)
{
    ReturnFromOutside watch;
    EXPECT_TRUE(watch.activated()) << "the first activation";
    EXPECT_FALSE(watch.activated()) << "active again without having left";

    // The question box closes: the toolkit sees the program lose and regain
    // the activation, again and again after each answer.
    for (int i = 0; i < 3; ++i) {
        watch.deactivated(focusLeftTheProgram(false, false, false));
        EXPECT_FALSE(watch.activated());
    }
    // The user goes to another window and comes back.
    watch.deactivated(focusLeftTheProgram(true, false, true));
    EXPECT_TRUE(watch.activated());
    // A box closing after the user has left does not cancel the leaving.
    watch.deactivated(true);
    watch.deactivated(false);
    EXPECT_TRUE(watch.activated());
    EXPECT_FALSE(watch.activated());
}
