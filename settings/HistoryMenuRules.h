#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
