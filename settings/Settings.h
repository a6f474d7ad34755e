#pragma once

#include "settings/Color.h"

#include <QString>
#include <QStringList>

// The user's preferences: what the settings file (HEdit.Ini) keeps, and the
// recent files. Every window reads them through the getters and changes
// them through the setters, which assign only a different value and notify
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

    bool restorePosition() const { return values.restorePosition; }
    bool restoreWindowSize() const { return values.restoreWindowSize; }
    // [OPTION] DIR: the folder of the open or last saved document, where the
    // open and save dialogs start.
    const QString &directory() const { return values.directory; }
    qint32 maxHistory() const { return values.maxHistory; }
    const QString &fontName() const { return values.fontName; }
    qint32 fontSize() const { return values.fontSize; }
    qint32 wrapColumns() const { return values.wrapColumns; }
    bool useSystemFont() const { return values.useSystemFont; }
    Color textColor() const { return values.textColor; }
    Color backColor() const { return values.backColor; }
    bool useSystemColor() const { return values.useSystemColor; }
    bool wordWrap() const { return values.wordWrap; }
    bool compactWordWrap() const { return values.compactWordWrap; }
    bool autoIndent() const { return values.autoIndent; }
    qint64 indentWidth() const { return values.indentWidth; }
    bool startCompact() const { return values.startCompact; }
    qint32 compactPosition() const { return values.compactPosition; }
    qint32 compactTop() const { return values.compactTop; }
    qint32 compactLeft() const { return values.compactLeft; }
    qint32 compactWidth() const { return values.compactWidth; }
    const QString &compactFontName() const { return values.compactFontName; }
    qint32 compactFontSize() const { return values.compactFontSize; }
    Color compactTextColor() const { return values.compactTextColor; }
    Color compactBackColor() const { return values.compactBackColor; }
    bool compactUseSystemColor() const { return values.compactUseSystemColor; }
    bool secondInstance() const { return values.secondInstance; }
    bool showFullPath() const { return values.showFullPath; }
    bool suppressExitDialog() const { return values.suppressExitDialog; }
    bool suppressReloadCheck() const { return values.suppressReloadCheck; }
    bool hideAppTitle() const { return values.hideAppTitle; }
    bool hideFileTitle() const { return values.hideFileTitle; }
    // Recently used files, full paths, newest first (see addHistory).
    const QStringList &history() const { return values.history; }

    void setRestorePosition(bool v) { assign(values.restorePosition, v); }
    void setRestoreWindowSize(bool v) { assign(values.restoreWindowSize, v); }
    void setDirectory(const QString &v) { assign(values.directory, v); }
    void setMaxHistory(qint32 v) { assign(values.maxHistory, v); }
    void setFontName(const QString &v) { assign(values.fontName, v); }
    void setFontSize(qint32 v) { assign(values.fontSize, v); }
    void setWrapColumns(qint32 v) { assign(values.wrapColumns, v); }
    void setUseSystemFont(bool v) { assign(values.useSystemFont, v); }
    void setTextColor(Color v) { assign(values.textColor, v); }
    void setBackColor(Color v) { assign(values.backColor, v); }
    void setUseSystemColor(bool v) { assign(values.useSystemColor, v); }
    void setWordWrap(bool v) { assign(values.wordWrap, v); }
    void setCompactWordWrap(bool v) { assign(values.compactWordWrap, v); }
    void setAutoIndent(bool v) { assign(values.autoIndent, v); }
    void setIndentWidth(qint64 v) { assign(values.indentWidth, v); }
    void setStartCompact(bool v) { assign(values.startCompact, v); }
    void setCompactPosition(qint32 v) { assign(values.compactPosition, v); }
    void setCompactTop(qint32 v) { assign(values.compactTop, v); }
    void setCompactLeft(qint32 v) { assign(values.compactLeft, v); }
    void setCompactWidth(qint32 v) { assign(values.compactWidth, v); }
    void setCompactFontName(const QString &v) { assign(values.compactFontName, v); }
    void setCompactFontSize(qint32 v) { assign(values.compactFontSize, v); }
    void setCompactTextColor(Color v) { assign(values.compactTextColor, v); }
    void setCompactBackColor(Color v) { assign(values.compactBackColor, v); }
    void setCompactUseSystemColor(bool v) { assign(values.compactUseSystemColor, v); }
    void setSecondInstance(bool v) { assign(values.secondInstance, v); }
    void setShowFullPath(bool v) { assign(values.showFullPath, v); }
    void setSuppressExitDialog(bool v) { assign(values.suppressExitDialog, v); }
    void setSuppressReloadCheck(bool v) { assign(values.suppressReloadCheck, v); }
    void setHideAppTitle(bool v) { assign(values.hideAppTitle, v); }
    void setHideFileTitle(bool v) { assign(values.hideFileTitle, v); }
    void setHistory(const QStringList &v) { assign(values.history, v); }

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
    // The preferences themselves, read through the getters above.
    struct Values
    {
        bool restorePosition = false;
        bool restoreWindowSize = false;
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
        QStringList history;
    };
    Values values;

    template<typename T>
    static void assign(T &member, const T &value)
    {
        if (!(member == value))
            member = value;
    }
};
