#pragma once

class QObject;
class QWidget;

// The window a common dialog runs over: the one asked for, else the active
// window (a dialog opened from the settings dialog or the strip belongs above
// it), else the window that owns the common dialogs.
QWidget *dialogOwner(QWidget *requested, const QObject *dialog);
