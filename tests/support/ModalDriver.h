#pragma once

#include <QWidget>
#include <functional>

// Runs action on the next modal window once its event loop is running (the
// way a user would answer it), driven by the event loop, not by time. Call
// it just before the code that opens the window. A window that never comes
// fails the test.
void onNextModal(std::function<void(QWidget *modal)> action);
