#pragma once

#include "settings/Color.h"

#include <QString>
#include <QStringList>

// The user's preferences: what the settings file (HEdit.Ini) keeps, and the
// recent files. Every window reads the members directly and changes them
// through the setters, which assign only a different value and notify
// nobody. The open document's state is the document's and the main
// window's, never kept here.
class Settings
{
public:
    // Rows of the colour table; the first ColorListRows are the entries of
    // the settings dialog's colour lists, in their order.
    static constexpr int ColorRows = 45;
    static constexpr int ColorListRows = 44;
    // The answer of colorIndexOf for a name that is not in the table.
    static constexpr int NoColorIndex = 99;

    bool restorePosition = false;
    bool restoreWindowSize = false;
    // [OPTION] DIR: the folder of the open or last saved document, where the
    // open and save dialogs start.
    QString directory;
    qint32 maxHistory = 5;
    QString fontName = QStringLiteral("ＭＳ ゴシック");
    qint32 fontSize = 9;
    qint32 wrapColumns = 0;
    bool useSystemFont = false;
    Color textColor = clWindowText;
    Color backColor = clWindow;
    bool useSystemColor = false;
    bool wordWrap = false;
    bool compactWordWrap = false;
    bool autoIndent = false;
    qint64 indentWidth = 0;
    bool startCompact = false;
    qint32 compactPosition = 0;
    qint32 compactTop = 0;
    qint32 compactLeft = 0;
    qint32 compactWidth = 0;
    QString compactFontName = QStringLiteral("ＭＳ ゴシック");
    qint32 compactFontSize = 9;
    Color compactTextColor = clWindowText;
    Color compactBackColor = clWindow;
    bool compactUseSystemColor = false;
    bool secondInstance = false;
    bool showFullPath = false;
    bool suppressExitDialog = false;
    bool suppressReloadCheck = false;
    bool hideAppTitle = false;
    bool hideFileTitle = false;
    // Recently used files, full paths, newest first (see addHistory).
    QStringList history;

    void setRestorePosition(bool v) { assign(restorePosition, v); }
    void setRestoreWindowSize(bool v) { assign(restoreWindowSize, v); }
    void setDirectory(const QString &v) { assign(directory, v); }
    void setMaxHistory(qint32 v) { assign(maxHistory, v); }
    void setFontName(const QString &v) { assign(fontName, v); }
    void setFontSize(qint32 v) { assign(fontSize, v); }
    void setWrapColumns(qint32 v) { assign(wrapColumns, v); }
    void setUseSystemFont(bool v) { assign(useSystemFont, v); }
    void setTextColor(Color v) { assign(textColor, v); }
    void setBackColor(Color v) { assign(backColor, v); }
    void setUseSystemColor(bool v) { assign(useSystemColor, v); }
    void setWordWrap(bool v) { assign(wordWrap, v); }
    void setCompactWordWrap(bool v) { assign(compactWordWrap, v); }
    void setAutoIndent(bool v) { assign(autoIndent, v); }
    void setIndentWidth(qint64 v) { assign(indentWidth, v); }
    void setStartCompact(bool v) { assign(startCompact, v); }
    void setCompactPosition(qint32 v) { assign(compactPosition, v); }
    void setCompactTop(qint32 v) { assign(compactTop, v); }
    void setCompactLeft(qint32 v) { assign(compactLeft, v); }
    void setCompactWidth(qint32 v) { assign(compactWidth, v); }
    void setCompactFontName(const QString &v) { assign(compactFontName, v); }
    void setCompactFontSize(qint32 v) { assign(compactFontSize, v); }
    void setCompactTextColor(Color v) { assign(compactTextColor, v); }
    void setCompactBackColor(Color v) { assign(compactBackColor, v); }
    void setCompactUseSystemColor(bool v) { assign(compactUseSystemColor, v); }
    void setSecondInstance(bool v) { assign(secondInstance, v); }
    void setShowFullPath(bool v) { assign(showFullPath, v); }
    void setSuppressExitDialog(bool v) { assign(suppressExitDialog, v); }
    void setSuppressReloadCheck(bool v) { assign(suppressReloadCheck, v); }
    void setHideAppTitle(bool v) { assign(hideAppTitle, v); }
    void setHideFileTitle(bool v) { assign(hideFileTitle, v); }

    // Records a file as the most recently used one. A full list holds
    // maxHistory + 1 entries: the first maxHistory are shown and stored, the
    // one behind them stays. With maxHistory 0 (or less) the list is left
    // as it is.
    void addHistory(const QString &path);

    // The value of a row of the colour table; clDefault for any other index.
    static Color colorFromIndex(int index);
    // The row whose name equals name exactly (letter case included), or
    // NoColorIndex.
    static int colorIndexOf(const QString &name);
    // The name a colour is stored under: the first row with that value
    // ("clSilver", never "clLtGray"), or "$" and eight hexadecimal digits for
    // any other value, clDefault's among them.
    static QString colorToName(Color color);
    // The name of a row of the table; empty for any other index.
    static QString colorNameAt(int index);

private:
    template<typename T>
    static void assign(T &member, const T &value)
    {
        if (!(member == value))
            member = value;
    }
};
