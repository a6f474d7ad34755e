#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Decisions of the main window's document lifecycle, kept free of widgets.

inline const QString AppTitle = QStringLiteral("ひそりエディタ");
inline const QString ModifiedMarker = QStringLiteral(" （更新）");

struct TitleOptions
{
    bool showFullPath = false;
    bool hideAppTitle = false;
    bool hideFileTitle = false;
    QString directory;
    QString fileName;
};

// The caption and application title after an open, a save or a settings change.
QString updateTitleText(const TitleOptions &o);
// The caption of a modified document.
QString modifiedTitleText(const TitleOptions &o);
// What the window is given for a caption: an empty one would make the
// toolkit and the window manager show the program's file name instead, so
// it is a single blank, which they show as the empty caption it is.
inline QString shownCaption(const QString &caption) { return caption.isEmpty() ? QStringLiteral(" ") : caption; }

struct CommandLine
{
    QString path;
    qint64 jumpLine = 0;
};

// Joins the parameters until they name an existing file (a path split at its
// blanks is so joined again), resolves the result against `currentDir`, and
// takes the first "-J:" option (any letter case) as the line to show. A "-J:"
// value that is not a whole number leaves the line at 0.
CommandLine parseCommandLine(const QStringList &params, const QString &currentDir);

// The absolute path of an existing entry, with its name as the file system
// stores it; a path that names nothing comes back unchanged.
QString resolveDiskName(const QString &path, const QString &currentDir);

struct SplitPath
{
    QString directory; // ends in the separator
    QString fileName;
};
SplitPath splitFilePath(const QString &path);

// Enabled states of the File menu's items for a text of `textLength` characters.
struct FileMenuState
{
    bool save = false;
    bool saveAs = false;
    bool reload = false;
};
FileMenuState fileMenuState(qint64 textLength, bool modified, const QString &fileName);

// The main editor's length limit after an open (file size) or a save (text length).
constexpr qint64 maxLengthAfter(qint64 size) { return size + 512000; }
