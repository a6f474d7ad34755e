#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

// A mark entry: the one-based line number, " - ", the line's text.
QString markEntry(qint64 lineNumber, const QString &lineText);
// What the list shows of an entry: at most maxCharacters of it (never half
// of a surrogate pair), so that a mark on a very long line paints at once.
QString markCaption(const QString &entry, qsizetype maxCharacters);
// Whether marks holds an entry equal to entry when letter case is ignored.
bool hasMark(const QStringList &marks, const QString &entry);
// The line number of an entry: what stands before its first blank. Throws
// PlatformError when that is not a number.
qint64 markLineNumber(const QString &entry);

// The go-to-line field read as a line number (a whole number from 0 to
// 2,147,483,647, leading zeros allowed). Throws PlatformError otherwise.
qint32 lineNumberOf(const QString &text);
// Whether a typed character may enter the go-to-line field.
bool isLineNumberKey(QChar c);

// Where the main window's commands open the dialogs, from the main window's
// top-left corner: the go-to-line dialog 50 pixels right of and below it,
// the mark dialog just right of that one.
QPoint jumpDialogPlace(const QPoint &mainTopLeft);
QPoint markDialogPlace(const QPoint &mainTopLeft, int jumpDialogWidth);
