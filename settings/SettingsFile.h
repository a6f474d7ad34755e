#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class ProfileFile;
class Settings;

// What the start-up needs beside the file.
struct SettingsEnvironment
{
    // [OPTION] DIR when the file has none; ends in "/".
    QString defaultDirectory;
    // The primary screen's work area (its available geometry).
    QRect workArea;
};

// Where the main window goes at its first showing.
struct MainWindowPlacement
{
    enum class Position {
        Centred,       // centred on the screen
        Restored,      // topLeft is the outer top-left corner
        SystemDefault, // the window system places it (a second instance)
    };
    // When set, size is the outer size of the window; otherwise the window
    // keeps its designed size.
    bool sizeRestored = false;
    QSize size;
    Position position = Position::Centred;
    QPoint topLeft;
};

struct LoadedSettings
{
    // [MODE] DEBUG, for the main window's debugLevel.
    int debugLevel = 0;
    // DIR named an existing directory: Directory holds it, and it is the
    // initial directory of the open and save dialogs.
    bool directoryFound = false;
    MainWindowPlacement placement;
};

// Fills config from the file, every member through its setter, in the order
// the start-up has always read them; History receives the stored entries
// (it is expected to be empty). Reports nothing: what is missing or not a
// number gives the default.
LoadedSettings loadSettings(const ProfileFile &file, Settings &config, const SettingsEnvironment &environment);

// Writes every setting, the main window's outer frame (screen position and
// size) and the history, in one replacement of the file. Creates the file's
// directory when it is missing. Throws PlatformError at the first key that
// cannot be held (the keys before it are written) or when the file cannot
// be replaced (it stays as it was).
void saveSettings(ProfileFile &file, const Settings &config, const QRect &mainWindowFrame);

// The directories that decide where the settings file lives.
struct SettingsPaths
{
    QString executableDir;
    QString configDir; // the user's configuration directory for this program
    QString homeDir;
};

struct SettingsLocation
{
    QString filePath;
    // The default of [OPTION] DIR: the directory the file is kept for,
    // ending in "/".
    QString defaultDirectory;
};

// The running program's directories: the executable's, $XDG_CONFIG_HOME/hedit
// (default ~/.config/hedit), and the home directory.
SettingsPaths systemSettingsPaths();
// "HEdit.Ini" beside the executable when the file is already there
// (portable use), with the executable's directory as DIR's default;
// otherwise in the configuration directory, with the home directory as
// DIR's default.
SettingsLocation locateSettings(const SettingsPaths &paths);
// locateSettings(systemSettingsPaths()).filePath
QString settingsFilePath();
