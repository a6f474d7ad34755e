/*
 * Carries settings between a Settings object and the sections and keys of a profile file, and
 * decides which file that is. Loading gives each key a default, replaces some numbers that are out
 * of range and passes the values through the setters; what concerns only the start-up, such as the
 * window's placement, goes back in the returned struct. Saving runs through the same keys except
 * [MODE] DEBUG, so a key or section renamed on one side has to be renamed on the other. Which path
 * is used is settled separately, from directories a caller can supply.
 */
#include "settings/SettingsFile.h"

#include "document/FileSystem.h"
#include "platform/PlatformError.h"
#include "settings/HistoryMenuRules.h"
#include "settings/ProfileFile.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The section H-MODE and the key HMODE in OPTION are two different things: the key is the
// startCompact flag, the section holds the compact place, width and wrapping.
const QString sWindow = QStringLiteral("WINDOW");
const QString sFont = QStringLiteral("FONT");
const QString sColor = QStringLiteral("COLOR");
const QString sOption = QStringLiteral("OPTION");
const QString sHMode = QStringLiteral("H-MODE");
const QString sHistory = QStringLiteral("HISTORY");
const QString sMode = QStringLiteral("MODE");

const QString defaultFontName = QStringLiteral("ＭＳ 明朝");
const QString black = QStringLiteral("clBlack");
const QString white = QStringLiteral("clWhite");

// Applied to a restored size on loading only: a stored 200 by 60 opens as 315 by 85, while saving
// writes the frame as it is.
constexpr int minimumHeight = 85;
constexpr int minimumWidth = 315;

QString historyKey(int i)
{
    return QStringLiteral("INDEX") + QString::number(i);
}

// Either kind of separator at the end counts, so "/home/u" gets one and "/" stays as it is. An
// empty string would turn into the root directory, which loadSettings avoids by testing for it
// first.
QString withSeparator(QString dir)
{
    if (!dir.endsWith(u'/') && !dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

// A name the table does not hold falls back to the key's default name.
Color readColor(const ProfileFile &file, const QString &key, const QString &defaultName)
{
    // A missing key and an unknown name both end at the default, the one through readString, the
    // other through the second lookup. That lookup is not checked, so defaultName has to be in the
    // table.
    int index = Settings::colorIndexOf(file.readString(sColor, key, defaultName));
    if (index == Settings::NoColorIndex)
        index = Settings::colorIndexOf(defaultName);
    return Settings::colorFromIndex(index);
}

// A text the file cannot hold is not written, so the key keeps what it had
// rather than coming back as something else.
void writeText(ProfileFile &file, const QString &section, const QString &key, const QString &value)
{
    if (ProfileFile::canStore(value))
        file.writeString(section, key, value);
}

} // namespace

// The order of the calls counts in places: maxHistory has to be set before the history is read,
// and restoreWindowSize and restorePosition before the placement is worked out, because those
// steps ask config and not the file.
LoadedSettings loadSettings(const ProfileFile &file, Settings &config, const SettingsEnvironment &environment)
{
    LoadedSettings result;
    Settings &c = config;

    result.debugLevel = file.readInteger(sMode, QStringLiteral("DEBUG"), 0);

    c.setRestorePosition(file.readBool(sWindow, QStringLiteral("POSITION"), false));
    c.setRestoreWindowSize(file.readBool(sWindow, QStringLiteral("WINSIZE"), false));

    const QString dir = file.readString(sOption, QStringLiteral("DIR"), environment.defaultDirectory);
    // The default applies only to a missing key. A DIR that is empty, gone or names a file leaves
    // config's directory as it was and directoryFound false.
    if (!dir.isEmpty() && fileStatus(dir).isDirectory()) {
        // The document's path is Directory followed by fileName.
        c.setDirectory(withSeparator(dir));
        result.directoryFound = true;
    }

    c.setFontName(file.readString(sFont, QStringLiteral("FONTNAME"), defaultFontName));
    c.setFontSize(file.readInteger(sFont, QStringLiteral("FONTSIZE"), 9));
    c.setUseSystemFont(file.readBool(sFont, QStringLiteral("SYSFONTSET"), false));
    c.setTextColor(readColor(file, QStringLiteral("TEXTCOLOR"), black));
    c.setBackColor(readColor(file, QStringLiteral("BACKCOLOR"), white));
    c.setUseSystemColor(file.readBool(sColor, QStringLiteral("SYSTEMCOLOR"), false));

    int maxHistory = file.readInteger(sOption, QStringLiteral("MAXHISTORY"), 5);
    // Anything outside 0 to 11 becomes 5, not the nearest bound: 12 gives 5.
    if (maxHistory < 0 || maxHistory > 11)
        maxHistory = 5;
    c.setMaxHistory(maxHistory);

    c.setWordWrap(file.readBool(sOption, QStringLiteral("WORDWRAP"), true));
    c.setCompactWordWrap(file.readBool(sHMode, QStringLiteral("HWORDWRAP"), false));
    c.setAutoIndent(file.readBool(sOption, QStringLiteral("AUTOINDENT"), false));
    c.setStartCompact(file.readBool(sOption, QStringLiteral("HMODE"), false));

    int position = file.readInteger(sHMode, QStringLiteral("MODEPOS"), 0);
    if (position > 6)
        position = 0;
    c.setCompactPosition(position);
    c.setCompactTop(file.readInteger(sHMode, QStringLiteral("HTOP"), 0));
    c.setCompactLeft(file.readInteger(sHMode, QStringLiteral("HLEFT"), 0));
    c.setCompactWidth(file.readInteger(sHMode, QStringLiteral("HWIDTH"), 0));

    c.setCompactFontName(file.readString(sFont, QStringLiteral("HFONTNAME"), defaultFontName));
    c.setCompactFontSize(file.readInteger(sFont, QStringLiteral("HFONTSIZE"), 9));
    c.setCompactTextColor(readColor(file, QStringLiteral("HTEXTCOLOR"), black));
    c.setCompactBackColor(readColor(file, QStringLiteral("HBACKCOLOR"), white));
    c.setCompactUseSystemColor(file.readBool(sColor, QStringLiteral("HSYSTEMCOLOR"), false));

    c.setShowFullPath(file.readBool(sOption, QStringLiteral("FULLPATH"), true));
    int wrapColumns = file.readInteger(sOption, QStringLiteral("STRNUM"), 0);
    // Below 10 becomes 0 and not 10: a stored 9 loads as 0, a stored 10 stays.
    if (wrapColumns < 10)
        wrapColumns = 0;
    c.setWrapColumns(wrapColumns);
    c.setSuppressExitDialog(file.readBool(sOption, QStringLiteral("ENDDLG"), false));
    c.setSuppressReloadCheck(file.readBool(sOption, QStringLiteral("RELOADDLG"), false));
    c.setHideAppTitle(file.readBool(sOption, QStringLiteral("APPTITLE"), false));
    c.setHideFileTitle(file.readBool(sOption, QStringLiteral("FILETITLE"), false));

    // The stored entries go behind what the list already holds.
    QStringList history = c.history();
    // Gaps and repeats are passed over, and the first of two equal paths keeps its place: a,
    // empty, a, b loads as a, b when maxHistory is at least 4. Keys from maxHistory on are not
    // read.
    for (int i = 0; i < c.maxHistory(); ++i) {
        const QString path = file.readString(sHistory, historyKey(i), QString());
        if (!path.isEmpty()
            && std::none_of(history.cbegin(), history.cend(),
                            [&path](const QString &entry) { return sameHistoryPath(entry, path); }))
            history.append(path);
    }
    c.setHistory(history);

    MainWindowPlacement &placement = result.placement;
    const int height = file.readInteger(sWindow, QStringLiteral("HEIGHT"), 480);
    const int width = file.readInteger(sWindow, QStringLiteral("WIDTH"), 640);
    if (c.restoreWindowSize()) {
        placement.sizeRestored = true;
        placement.size = QSize(std::max(width, minimumWidth), std::max(height, minimumHeight));
    }

    const int top = file.readInteger(sWindow, QStringLiteral("TOP"), 1);
    const int left = file.readInteger(sWindow, QStringLiteral("LEFT"), 1);
    // secondInstance is not read from the file, so the caller has to set it before loading; it
    // outranks POSITION. Where no branch sets a position, Centred remains.
    if (c.secondInstance()) {
        placement.position = MainWindowPlacement::Position::SystemDefault;
    } else if (c.restorePosition()) {
        // Right and bottom are the first pixels outside the area. Only these
        // two bounds are tested: a negative TOP or LEFT passes.
        const QRect &area = environment.workArea;
        // The 64-bit sums cannot overflow as int sums could. For an area from y 0 with height
        // 1080, a TOP of 1079 is restored if LEFT fits too, and 1080 leaves the window centred.
        const qint64 bottom = qint64(area.y()) + area.height();
        const qint64 right = qint64(area.x()) + area.width();
        if (top < bottom && left < right) {
            placement.position = MainWindowPlacement::Position::Restored;
            placement.topLeft = QPoint(left, top);
        }
    }
    return result;
}

namespace {

void writeSettings(ProfileFile &file, const Settings &config, const QRect &mainWindowFrame)
{
    const Settings &c = config;
    file.writeBool(sWindow, QStringLiteral("POSITION"), c.restorePosition());
    file.writeBool(sWindow, QStringLiteral("WINSIZE"), c.restoreWindowSize());
    // The frame is written whether or not the two flags above are set; they count on loading only.
    file.writeInteger(sWindow, QStringLiteral("TOP"), mainWindowFrame.y());
    file.writeInteger(sWindow, QStringLiteral("LEFT"), mainWindowFrame.x());
    file.writeInteger(sWindow, QStringLiteral("HEIGHT"), mainWindowFrame.height());
    file.writeInteger(sWindow, QStringLiteral("WIDTH"), mainWindowFrame.width());

    writeText(file, sFont, QStringLiteral("FONTNAME"), c.fontName());
    file.writeInteger(sFont, QStringLiteral("FONTSIZE"), c.fontSize());
    writeText(file, sFont, QStringLiteral("HFONTNAME"), c.compactFontName());
    file.writeInteger(sFont, QStringLiteral("HFONTSIZE"), c.compactFontSize());
    file.writeBool(sFont, QStringLiteral("SYSFONTSET"), c.useSystemFont());

    file.writeString(sColor, QStringLiteral("TEXTCOLOR"), Settings::colorToName(c.textColor()));
    file.writeString(sColor, QStringLiteral("BACKCOLOR"), Settings::colorToName(c.backColor()));
    file.writeBool(sColor, QStringLiteral("SYSTEMCOLOR"), c.useSystemColor());
    file.writeString(sColor, QStringLiteral("HTEXTCOLOR"), Settings::colorToName(c.compactTextColor()));
    file.writeString(sColor, QStringLiteral("HBACKCOLOR"), Settings::colorToName(c.compactBackColor()));
    file.writeBool(sColor, QStringLiteral("HSYSTEMCOLOR"), c.compactUseSystemColor());

    writeText(file, sOption, QStringLiteral("DIR"), c.directory());
    file.writeInteger(sOption, QStringLiteral("MAXHISTORY"), c.maxHistory());
    file.writeBool(sOption, QStringLiteral("WORDWRAP"), c.wordWrap());
    file.writeInteger(sOption, QStringLiteral("STRNUM"), c.wrapColumns());
    file.writeBool(sOption, QStringLiteral("AUTOINDENT"), c.autoIndent());
    file.writeBool(sOption, QStringLiteral("HMODE"), c.startCompact());
    file.writeBool(sOption, QStringLiteral("FULLPATH"), c.showFullPath());
    file.writeBool(sOption, QStringLiteral("ENDDLG"), c.suppressExitDialog());
    file.writeBool(sOption, QStringLiteral("RELOADDLG"), c.suppressReloadCheck());
    file.writeBool(sOption, QStringLiteral("APPTITLE"), c.hideAppTitle());
    file.writeBool(sOption, QStringLiteral("FILETITLE"), c.hideFileTitle());

    file.writeBool(sHMode, QStringLiteral("HWORDWRAP"), c.compactWordWrap());
    file.writeInteger(sHMode, QStringLiteral("MODEPOS"), c.compactPosition());
    file.writeInteger(sHMode, QStringLiteral("HTOP"), c.compactTop());
    file.writeInteger(sHMode, QStringLiteral("HLEFT"), c.compactLeft());
    file.writeInteger(sHMode, QStringLiteral("HWIDTH"), c.compactWidth());

    // An empty history leaves the stored keys alone. Otherwise each of the maxHistory keys is
    // written, the surplus ones as empty text so that older entries do not come back: two paths
    // with maxHistory 5 blank INDEX2 to INDEX4. Paths behind maxHistory are not stored.
    if (!c.history().isEmpty()) {
        for (int i = 0; i < c.maxHistory(); ++i) {
            QString path = i < c.history().size() ? c.history()[i] : QString();
            // A path the file cannot hold leaves its position empty rather
            // than bringing back an older entry.
            if (!ProfileFile::canStore(path))
                path.clear();
            file.writeString(sHistory, historyKey(i), path);
        }
    }
}

} // namespace

void saveSettings(ProfileFile &file, const Settings &config, const QRect &mainWindowFrame)
{
    // The user's configuration directory may not exist yet; if it cannot be
    // made, the write reports the file.
    QDir().mkpath(QFileInfo(file.path()).absolutePath());
    // One replacement of the file for all keys: each key written alone
    // would rewrite and sync the whole file.
    file.beginWrites();
    try {
        writeSettings(file, config, mainWindowFrame);
    } catch (const PlatformError &) {
        // Should this commit throw too, its exception takes the place of the first.
        file.commitWrites(); // the keys before the one that failed
        throw;
    }
    file.commitWrites();
}

SettingsPaths systemSettingsPaths()
{
    SettingsPaths paths;
    paths.executableDir = QCoreApplication::applicationDirPath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as empty. A relative one is passed over too, since it would make the
    // file's place depend on the working directory.
    if (config.isEmpty() || QDir::isRelativePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    paths.configDir = config + QStringLiteral("/hedit");
    paths.homeDir = QDir::homePath();
    return paths;
}

SettingsLocation locateSettings(const SettingsPaths &paths)
{
    const QString beside = QDir(paths.executableDir).filePath(QStringLiteral("HEdit.Ini"));
    // Only an existing file makes the copy portable: an installed program
    // run once by root must not leave its settings in bin for every user.
    if (QFileInfo::exists(beside))
        return {beside, withSeparator(QDir::toNativeSeparators(paths.executableDir))};
    // The file need not exist here: loading from it then gives the defaults, and saveSettings
    // makes its directory.
    return {QDir(paths.configDir).filePath(QStringLiteral("HEdit.Ini")),
            withSeparator(QDir::toNativeSeparators(paths.homeDir))};
}

QString settingsFilePath()
{
    // Looked up afresh at each call, so a HEdit.Ini put beside the executable meanwhile changes
    // the answer.
    return locateSettings(systemSettingsPaths()).filePath;
}
