/*
 * Carries the indentation of the line Enter was pressed on over to the new line. leadingBlankCount
 * measures the width before the break goes in. Later runAutoIndentStep has indentRewrite build the
 * new text and caret, and writes both back through the editor interface.
 */
#include "editing/AutoIndent.h"

#include <QScopeGuard>

namespace {
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}
} // namespace

qint64 leadingBlankCount(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && isBlank(line.at(i)))
        ++i;
    return i;
}

IndentRewrite indentRewrite(const QString &newLine, qint64 indentWidth, qint64 selStart)
{
    const qint64 width = qMax<qint64>(indentWidth, 0);
    IndentRewrite r;
    r.lineText = QString(qsizetype(width), QLatin1Char(' ')) + trimBlanks(newLine);
    r.selStart = selStart + width;
    return r;
}

bool runAutoIndentStep(IndentTarget &editor, bool &indentArmed, bool &indentInProgress,
                       quint16 lastKey, bool autoIndent, qint64 indentWidth,
                       qint64 caretLine)
{
    if (!autoIndentApplies(lastKey, autoIndent, indentWidth, indentInProgress, indentArmed))
        return false;
    indentInProgress = true;
    // A failing line replacement must not leave auto-indent switched off for good.
    const auto clearInProgress = qScopeGuard([&indentInProgress] { indentInProgress = false; });
    const IndentRewrite r =
        indentRewrite(editor.lineText(caretLine), indentWidth, editor.selStart());
    // The caret target was computed beforehand, so selection changes raised by this replacement
    // cannot shift it.
    editor.setLineText(caretLine, r.lineText);
    editor.setSelStart(r.selStart);
    // Cleared only after both writes: if the replacement throws, the step stays armed.
    indentArmed = false;
    return true;
}
