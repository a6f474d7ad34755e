#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the two "開き直す(&R)" submenus (main window and strip) show.

inline const QString HistoryMenuCaption = QStringLiteral("開き直す(&R)");
inline const QString HistoryPlaceholderCaption = QStringLiteral("（なし）");

struct HistoryMenuItem
{
    QString caption; // the path exactly as stored, or the placeholder's text
    QString path;    // the file a click opens; empty for the placeholder
    bool enabled = true;
    bool placeholder = false;
};

// The items of a history submenu, in menu order: the first min(C, M) paths of
// `history` (C entries, M = `maxHistory`), but always the first entry when M
// is 0 or less; a history without entries gives the single disabled
// placeholder "（なし）".
QList<HistoryMenuItem> historyMenuItems(const QStringList &history, qint32 maxHistory);

// Whether two paths are one entry of the file history. Equal texts always
// are. Paths written on Windows (a drive letter, or a network path) are
// compared without regard to letter case, as that system does; other paths
// that differ in letter case are one entry only when the file system takes
// them for one file (it ignores case there), as `sameFile` tells.
bool sameHistoryPath(const QString &a, const QString &b,
                     const std::function<bool(const QString &, const QString &)> &sameFile);
// The same, asking the file system: both names lead to one existing file.
bool sameHistoryPath(const QString &a, const QString &b);
