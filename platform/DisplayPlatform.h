#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The compact strip docks by placing its own window, which Wayland does not
// let a client do; X11 does, also through XWayland. So the program asks Qt for
// its xcb platform unless the user chose one (QT_QPA_PLATFORM, or -platform on
// the command line) or there is no X display to reach (DISPLAY unset).
// Answers the platform to request, or nothing to leave the choice to Qt.
QByteArray platformToRequest(const QByteArray &chosenPlatform, const QByteArray &display,
                             const QByteArrayList &arguments);

// Puts platformToRequest()'s answer for this process into QT_QPA_PLATFORM;
// call it before the application object exists. True when it did: the caller
// takes the variable out again once that object exists, so that programs
// started from this one (a browser for a link in the help) choose their own.
bool requestX11UnlessChosen(int argc, char **argv);
