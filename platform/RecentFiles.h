#pragma once

#include <QByteArray>

// The desktop's list of recently used files, which GTK and Qt desktops,
// their file dialogs and file managers show: the XBEL file
// $XDG_DATA_HOME/recently-used.xbel, kept through GLib's bookmark-file API
// as GTK keeps it. Paths are the bytes the file system holds.

// Whether the file at path belongs in the list: one of the kernel's or a
// device's (under /proc, /sys or /dev, also reached through a link) does not.
bool belongsInRecentFiles(const QByteArray &path);

// The list's file: $XDG_DATA_HOME/recently-used.xbel, XDG_DATA_HOME being
// ~/.local/share when it is not an absolute path.
QByteArray recentFilesList();

// Adds the file at path (absolute) to the list in listFile, or marks it used
// again: its URI, its MIME type, this program as the one that used it, now.
// A list that is there but cannot be read is left as it is (it may be
// another program's, half written). False when nothing was written.
bool addToRecentFilesList(const QByteArray &listFile, const QByteArray &path);
