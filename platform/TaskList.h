#pragma once

#include <functional>

class QObject;
class QWidget;

// Whether a window of the program shows in the desktop's task lists (a
// panel's task bar). Written before the window is mapped, and asked of the
// window manager by a message for a window that is mapped already. Only an
// X11 desktop knows of it; elsewhere only the wish is kept.
void setListedOnTaskList(QWidget *window, bool listed);
// What was last asked for the window: listed unless asked otherwise.
bool listedOnTaskList(const QWidget *window);

// The rule asked for every top-level window of the program each time it is
// shown (menus and tool tips are never listed anyway), for as long as
// `context` lives. One rule at a time: a later one replaces it.
void setTaskListRule(QObject *context, std::function<bool(const QWidget *window)> listed);
