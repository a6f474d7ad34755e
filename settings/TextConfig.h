#pragma once

#include "settings/Color.h"

#include <QString>
#include <QStringList>

// The settings and the shared state of the one open document. Every window
// reads the members directly and changes them through the setters, which
// assign only a different value and notify nobody.
class TTextConfig
{
public:
    // Rows of the colour table; the first ColorListRows are the entries of
    // the settings dialog's colour lists, in their order.
    static constexpr int ColorRows = 45;
    static constexpr int ColorListRows = 44;
    // The answer of ColorIndexOf for a name that is not in the table.
    static constexpr int NoColorIndex = 99;

    bool RestorePosition = false;
    bool RestoreWindowSize = false;
    QString FileName;
    QString Directory;
    qint32 FileSize = 0;
    qint64 CaretLine = 0;
    qint64 LineCount = 0;
    qint64 CaretColumn = 0;
    bool Modified = false;
    bool CompactActive = false;
    qint32 MaxHistory = 5;
    QString FontName = QStringLiteral("ＭＳ ゴシック");
    qint32 FontSize = 9;
    qint32 WrapColumns = 0;
    bool UseSystemFont = false;
    TColor TextColor = clWindowText;
    TColor BackColor = clWindow;
    bool UseSystemColor = false;
    bool WordWrap = false;
    bool CompactWordWrap = false;
    bool AutoIndent = false;
    qint64 IndentWidth = 0;
    bool StartCompact = false;
    qint32 CompactPosition = 0;
    qint32 CompactTop = 0;
    qint32 CompactLeft = 0;
    qint32 CompactWidth = 0;
    QString CompactFontName = QStringLiteral("ＭＳ ゴシック");
    qint32 CompactFontSize = 9;
    TColor CompactTextColor = clWindowText;
    TColor CompactBackColor = clWindow;
    bool CompactUseSystemColor = false;
    bool SecondInstance = false;
    bool ShowFullPath = false;
    bool SuppressExitDialog = false;
    bool SuppressReloadCheck = false;
    bool HideAppTitle = false;
    bool HideFileTitle = false;
    // Recently used files, full paths, newest first (see AddHistory).
    QStringList History;

    void SetRestorePosition(bool v) { assign(RestorePosition, v); }
    void SetRestoreWindowSize(bool v) { assign(RestoreWindowSize, v); }
    void SetFileName(const QString &v) { assign(FileName, v); }
    void SetDirectory(const QString &v) { assign(Directory, v); }
    void SetFileSize(qint32 v) { assign(FileSize, v); }
    void SetCaretLine(qint64 v) { assign(CaretLine, v); }
    void SetLineCount(qint64 v) { assign(LineCount, v); }
    void SetCaretColumn(qint64 v) { assign(CaretColumn, v); }
    void SetModified(bool v) { assign(Modified, v); }
    void SetCompactActive(bool v) { assign(CompactActive, v); }
    void SetMaxHistory(qint32 v) { assign(MaxHistory, v); }
    void SetFontName(const QString &v) { assign(FontName, v); }
    void SetFontSize(qint32 v) { assign(FontSize, v); }
    void SetWrapColumns(qint32 v) { assign(WrapColumns, v); }
    void SetUseSystemFont(bool v) { assign(UseSystemFont, v); }
    void SetTextColor(TColor v) { assign(TextColor, v); }
    void SetBackColor(TColor v) { assign(BackColor, v); }
    void SetUseSystemColor(bool v) { assign(UseSystemColor, v); }
    void SetWordWrap(bool v) { assign(WordWrap, v); }
    void SetCompactWordWrap(bool v) { assign(CompactWordWrap, v); }
    void SetAutoIndent(bool v) { assign(AutoIndent, v); }
    void SetIndentWidth(qint64 v) { assign(IndentWidth, v); }
    void SetStartCompact(bool v) { assign(StartCompact, v); }
    void SetCompactPosition(qint32 v) { assign(CompactPosition, v); }
    void SetCompactTop(qint32 v) { assign(CompactTop, v); }
    void SetCompactLeft(qint32 v) { assign(CompactLeft, v); }
    void SetCompactWidth(qint32 v) { assign(CompactWidth, v); }
    void SetCompactFontName(const QString &v) { assign(CompactFontName, v); }
    void SetCompactFontSize(qint32 v) { assign(CompactFontSize, v); }
    void SetCompactTextColor(TColor v) { assign(CompactTextColor, v); }
    void SetCompactBackColor(TColor v) { assign(CompactBackColor, v); }
    void SetCompactUseSystemColor(bool v) { assign(CompactUseSystemColor, v); }
    void SetSecondInstance(bool v) { assign(SecondInstance, v); }
    void SetShowFullPath(bool v) { assign(ShowFullPath, v); }
    void SetSuppressExitDialog(bool v) { assign(SuppressExitDialog, v); }
    void SetSuppressReloadCheck(bool v) { assign(SuppressReloadCheck, v); }
    void SetHideAppTitle(bool v) { assign(HideAppTitle, v); }
    void SetHideFileTitle(bool v) { assign(HideFileTitle, v); }

    // Records a file as the most recently used one. A full list holds
    // MaxHistory + 1 entries: the first MaxHistory are shown and stored, the
    // one behind them stays. With MaxHistory 0 (or less) the list is left
    // as it is.
    void AddHistory(const QString &path);

    // The value of a row of the colour table; clDefault for any other index.
    static TColor ColorFromIndex(int index);
    // The row whose name equals name exactly (letter case included), or
    // NoColorIndex.
    static int ColorIndexOf(const QString &name);
    // The name a colour is stored under: the first row with that value
    // ("clSilver", never "clLtGray"), or "$" and eight hexadecimal digits for
    // any other value, clDefault's among them.
    static QString ColorToName(TColor color);
    // The name of a row of the table; empty for any other index.
    static QString ColorNameAt(int index);

private:
    template<typename T>
    static void assign(T &member, const T &value)
    {
        if (!(member == value))
            member = value;
    }
};

// The program's one instance: constructed before any window, destroyed
// after the last. Code that can take a TTextConfig& should, so that tests
// use their own.
extern TTextConfig TextConfig;
