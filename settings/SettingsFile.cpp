#include "settings/SettingsFile.h"

#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"
#include "settings/TextConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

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

constexpr int minimumHeight = 85;
constexpr int minimumWidth = 315;

QString historyKey(int i)
{
    return QStringLiteral("INDEX") + QString::number(i);
}

QString withSeparator(QString dir)
{
    if (!dir.endsWith(u'/') && !dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

// A name the table does not hold falls back to the key's default name.
TColor readColor(const ProfileFile &file, const QString &key, const QString &defaultName)
{
    int index = TTextConfig::ColorIndexOf(file.readString(sColor, key, defaultName));
    if (index == TTextConfig::NoColorIndex)
        index = TTextConfig::ColorIndexOf(defaultName);
    return TTextConfig::ColorFromIndex(index);
}

// A text the file cannot hold is not written, so the key keeps what it had
// rather than coming back as something else.
void writeText(ProfileFile &file, const QString &section, const QString &key, const QString &value)
{
    if (ProfileFile::canStore(value))
        file.writeString(section, key, value);
}

} // namespace

LoadedSettings loadSettings(const ProfileFile &file, TTextConfig &config, const SettingsEnvironment &environment)
{
    LoadedSettings result;
    TTextConfig &c = config;

    result.debugLevel = file.readInteger(sMode, QStringLiteral("DEBUG"), 0);

    c.SetRestorePosition(file.readBool(sWindow, QStringLiteral("POSITION"), false));
    c.SetRestoreWindowSize(file.readBool(sWindow, QStringLiteral("WINSIZE"), false));

    const QString dir = file.readString(sOption, QStringLiteral("DIR"), environment.defaultDirectory);
    if (!dir.isEmpty() && fileStatus(dir).isDirectory()) {
        // The document's path is Directory followed by FileName.
        c.SetDirectory(withSeparator(dir));
        result.directoryFound = true;
    }

    c.SetFontName(file.readString(sFont, QStringLiteral("FONTNAME"), defaultFontName));
    c.SetFontSize(file.readInteger(sFont, QStringLiteral("FONTSIZE"), 9));
    c.SetUseSystemFont(file.readBool(sFont, QStringLiteral("SYSFONTSET"), false));
    c.SetTextColor(readColor(file, QStringLiteral("TEXTCOLOR"), black));
    c.SetBackColor(readColor(file, QStringLiteral("BACKCOLOR"), white));
    c.SetUseSystemColor(file.readBool(sColor, QStringLiteral("SYSTEMCOLOR"), false));

    int maxHistory = file.readInteger(sOption, QStringLiteral("MAXHISTORY"), 5);
    if (maxHistory < 0 || maxHistory > 11)
        maxHistory = 5;
    c.SetMaxHistory(maxHistory);

    c.SetWordWrap(file.readBool(sOption, QStringLiteral("WORDWRAP"), true));
    c.SetCompactWordWrap(file.readBool(sHMode, QStringLiteral("HWORDWRAP"), false));
    c.SetAutoIndent(file.readBool(sOption, QStringLiteral("AUTOINDENT"), false));
    c.SetStartCompact(file.readBool(sOption, QStringLiteral("HMODE"), false));

    int position = file.readInteger(sHMode, QStringLiteral("MODEPOS"), 0);
    if (position > 6)
        position = 0;
    c.SetCompactPosition(position);
    c.SetCompactTop(file.readInteger(sHMode, QStringLiteral("HTOP"), 0));
    c.SetCompactLeft(file.readInteger(sHMode, QStringLiteral("HLEFT"), 0));
    c.SetCompactWidth(file.readInteger(sHMode, QStringLiteral("HWIDTH"), 0));

    c.SetCompactFontName(file.readString(sFont, QStringLiteral("HFONTNAME"), defaultFontName));
    c.SetCompactFontSize(file.readInteger(sFont, QStringLiteral("HFONTSIZE"), 9));
    c.SetCompactTextColor(readColor(file, QStringLiteral("HTEXTCOLOR"), black));
    c.SetCompactBackColor(readColor(file, QStringLiteral("HBACKCOLOR"), white));
    c.SetCompactUseSystemColor(file.readBool(sColor, QStringLiteral("HSYSTEMCOLOR"), false));

    c.SetShowFullPath(file.readBool(sOption, QStringLiteral("FULLPATH"), true));
    int wrapColumns = file.readInteger(sOption, QStringLiteral("STRNUM"), 0);
    if (wrapColumns < 10)
        wrapColumns = 0;
    c.SetWrapColumns(wrapColumns);
    c.SetSuppressExitDialog(file.readBool(sOption, QStringLiteral("ENDDLG"), false));
    c.SetSuppressReloadCheck(file.readBool(sOption, QStringLiteral("RELOADDLG"), false));
    c.SetHideAppTitle(file.readBool(sOption, QStringLiteral("APPTITLE"), false));
    c.SetHideFileTitle(file.readBool(sOption, QStringLiteral("FILETITLE"), false));

    for (int i = 0; i < c.MaxHistory; ++i) {
        const QString path = file.readString(sHistory, historyKey(i), QString());
        if (!path.isEmpty() && !c.History.contains(path, Qt::CaseInsensitive))
            c.History.append(path);
    }

    MainWindowPlacement &placement = result.placement;
    const int height = file.readInteger(sWindow, QStringLiteral("HEIGHT"), 480);
    const int width = file.readInteger(sWindow, QStringLiteral("WIDTH"), 640);
    if (c.RestoreWindowSize) {
        placement.sizeRestored = true;
        placement.size = QSize(std::max(width, minimumWidth), std::max(height, minimumHeight));
    }

    const int top = file.readInteger(sWindow, QStringLiteral("TOP"), 1);
    const int left = file.readInteger(sWindow, QStringLiteral("LEFT"), 1);
    if (c.SecondInstance) {
        placement.position = MainWindowPlacement::Position::SystemDefault;
    } else if (c.RestorePosition) {
        // Right and bottom are the first pixels outside the area. Only these
        // two bounds are tested: a negative TOP or LEFT passes.
        const QRect &area = environment.workArea;
        const qint64 bottom = qint64(area.y()) + area.height();
        const qint64 right = qint64(area.x()) + area.width();
        if (top < bottom && left < right) {
            placement.position = MainWindowPlacement::Position::Restored;
            placement.topLeft = QPoint(left, top);
        }
    }
    return result;
}

void saveSettings(ProfileFile &file, const TTextConfig &config, const QRect &mainWindowFrame)
{
    const TTextConfig &c = config;
    // The user's configuration directory may not exist yet; if it cannot be
    // made, the first write reports the file.
    QDir().mkpath(QFileInfo(file.path()).absolutePath());

    file.writeBool(sWindow, QStringLiteral("POSITION"), c.RestorePosition);
    file.writeBool(sWindow, QStringLiteral("WINSIZE"), c.RestoreWindowSize);
    file.writeInteger(sWindow, QStringLiteral("TOP"), mainWindowFrame.y());
    file.writeInteger(sWindow, QStringLiteral("LEFT"), mainWindowFrame.x());
    file.writeInteger(sWindow, QStringLiteral("HEIGHT"), mainWindowFrame.height());
    file.writeInteger(sWindow, QStringLiteral("WIDTH"), mainWindowFrame.width());

    writeText(file, sFont, QStringLiteral("FONTNAME"), c.FontName);
    file.writeInteger(sFont, QStringLiteral("FONTSIZE"), c.FontSize);
    writeText(file, sFont, QStringLiteral("HFONTNAME"), c.CompactFontName);
    file.writeInteger(sFont, QStringLiteral("HFONTSIZE"), c.CompactFontSize);
    file.writeBool(sFont, QStringLiteral("SYSFONTSET"), c.UseSystemFont);

    file.writeString(sColor, QStringLiteral("TEXTCOLOR"), TTextConfig::ColorToName(c.TextColor));
    file.writeString(sColor, QStringLiteral("BACKCOLOR"), TTextConfig::ColorToName(c.BackColor));
    file.writeBool(sColor, QStringLiteral("SYSTEMCOLOR"), c.UseSystemColor);
    file.writeString(sColor, QStringLiteral("HTEXTCOLOR"), TTextConfig::ColorToName(c.CompactTextColor));
    file.writeString(sColor, QStringLiteral("HBACKCOLOR"), TTextConfig::ColorToName(c.CompactBackColor));
    file.writeBool(sColor, QStringLiteral("HSYSTEMCOLOR"), c.CompactUseSystemColor);

    writeText(file, sOption, QStringLiteral("DIR"), c.Directory);
    file.writeInteger(sOption, QStringLiteral("MAXHISTORY"), c.MaxHistory);
    file.writeBool(sOption, QStringLiteral("WORDWRAP"), c.WordWrap);
    file.writeInteger(sOption, QStringLiteral("STRNUM"), c.WrapColumns);
    file.writeBool(sOption, QStringLiteral("AUTOINDENT"), c.AutoIndent);
    file.writeBool(sOption, QStringLiteral("HMODE"), c.StartCompact);
    file.writeBool(sOption, QStringLiteral("FULLPATH"), c.ShowFullPath);
    file.writeBool(sOption, QStringLiteral("ENDDLG"), c.SuppressExitDialog);
    file.writeBool(sOption, QStringLiteral("RELOADDLG"), c.SuppressReloadCheck);
    file.writeBool(sOption, QStringLiteral("APPTITLE"), c.HideAppTitle);
    file.writeBool(sOption, QStringLiteral("FILETITLE"), c.HideFileTitle);

    file.writeBool(sHMode, QStringLiteral("HWORDWRAP"), c.CompactWordWrap);
    file.writeInteger(sHMode, QStringLiteral("MODEPOS"), c.CompactPosition);
    file.writeInteger(sHMode, QStringLiteral("HTOP"), c.CompactTop);
    file.writeInteger(sHMode, QStringLiteral("HLEFT"), c.CompactLeft);
    file.writeInteger(sHMode, QStringLiteral("HWIDTH"), c.CompactWidth);

    if (!c.History.isEmpty()) {
        for (int i = 0; i < c.MaxHistory; ++i) {
            QString path = i < c.History.size() ? c.History[i] : QString();
            // A path the file cannot hold leaves its position empty rather
            // than bringing back an older entry.
            if (!ProfileFile::canStore(path))
                path.clear();
            file.writeString(sHistory, historyKey(i), path);
        }
    }
}

SettingsPaths systemSettingsPaths()
{
    SettingsPaths paths;
    paths.executableDir = QCoreApplication::applicationDirPath();
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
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
    return {QDir(paths.configDir).filePath(QStringLiteral("HEdit.Ini")),
            withSeparator(QDir::toNativeSeparators(paths.homeDir))};
}

QString settingsFilePath()
{
    return locateSettings(systemSettingsPaths()).filePath;
}
