#pragma once

#include "editor/MainWindow.h"

#include <QDir>
#include <QTemporaryDir>

// A main window's setup kept inside a test's temporary directory: its settings
// file, the directory relative names resolve against, a 1280 × 770 work area.
inline MainWindowSetup mainWindowSetupIn(const QTemporaryDir &dir, const QStringList &arguments = {})
{
    MainWindowSetup s;
    s.settingsPath = QDir::cleanPath(dir.filePath(QStringLiteral("HEdit.Ini")));
    s.environment.defaultDirectory = dir.path() + QLatin1Char('/');
    s.environment.workArea = QRect(0, 0, 1280, 770);
    s.arguments = arguments;
    s.currentDir = dir.path();
    return s;
}
