/*
 * Runs platformToRequest over a table of sessions: xcb is requested only if an X display is set
 * and the user chose no platform, either beforehand or by a -platform option followed by a name.
 */
#include "platform/DisplayPlatform.h"

#include <gtest/gtest.h>

struct PlatformCase
{
    const char *name;
    QByteArray chosen;
    QByteArray display;
    QByteArrayList arguments;
    // Empty when nothing is requested, which leaves the selection to Qt or to the user's own
    // setting.
    QByteArray requested;
};

TEST(DisplayPlatform, X11UnlessTheUserChoseAPlatformOrThereIsNoXDisplay)
{
    const PlatformCase cases[] = {
        {"a Wayland session with XWayland", "", ":0", {"hedit", "a.txt"}, "xcb"},
        {"an X session", "", ":1", {"hedit"}, "xcb"},
        {"QT_QPA_PLATFORM chosen", "wayland", ":0", {"hedit"}, ""},
        {"QT_QPA_PLATFORM offscreen", "offscreen", "", {"hedit"}, ""},
        {"-platform given", "", ":0", {"hedit", "-platform", "wayland", "a.txt"}, ""},
        {"--platform given", "", ":0", {"hedit", "--platform", "wayland"}, ""},
        {"-platform without a name", "", ":0", {"hedit", "-platform"}, "xcb"},
        {"a file named platform", "", ":0", {"hedit", "platform"}, "xcb"},
        {"no X display: Qt's own choice", "", "", {"hedit"}, ""},
    };
    for (const PlatformCase &c : cases)
        EXPECT_EQ(platformToRequest(c.chosen, c.display, c.arguments), c.requested) << c.name;
}
