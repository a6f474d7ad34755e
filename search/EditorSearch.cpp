#include "search/EditorSearch.h"

#include "textview/TextEdit.h"
#include "search/TextEditSearchLines.h"
#include "search/SearchEngine.h"
#include "search/SearchHost.h"

TextEdit *targetEditor(SearchHost &host)
{
    return host.compactActive() ? host.compactEditor() : host.mainEditor();
}

CaretPoint logicalCaret(const TextEdit &editor, qint64 line, qint64 column)
{
    const qint64 start = editor.lineIndex(line);
    qint64 position = start + column;
    // Mostly the caret model names the selection's start: no need to look
    // at the line's length then.
    if (start < 0)
        position = editor.textLength();
    else if (position != editor.selStart() || column < 0)
        position = start + qBound<qint64>(0, column, editor.lineLength(line));
    qsizetype logicalColumn = 0;
    const qint64 logical = editor.logicalLineOfPosition(position, &logicalColumn);
    return CaretPoint{logical, logicalColumn};
}

qint64 runSearchStep(const TextEdit &editor, SearchHost &host,
                     const SearchOptions &options, bool newSearch, qint64 stepOver,
                     qint64 continuedEnd)
{
    const TextEditSearchLines lines(editor);
    // The caret model keeps 64-bit values; the scans work on 32-bit ones.
    CaretPoint caret = logicalCaret(editor, qint32(host.caretLine()), qint32(host.caretColumn()));
    const CaretPoint before = caret;
    const qint64 found = searchStep(lines, options, newSearch, editor.selStart(),
                                    editor.selLength(), stepOver, caret, continuedEnd);
    // The scans move the caret only to the top of the text, which is line 0,
    // column 0 in the caret model too.
    if (!(caret == before))
        host.setCaretModel(caret.line, caret.column);
    return found;
}

void selectOccurrence(SearchHost &host, TextEdit &editor, qint64 position, qint64 length)
{
    host.resetLastKey();
    // selStart and selLength in one step: one selection change, not two.
    editor.select(position, position + length);
    editor.scrollCaret();
}

void replaceOccurrence(TextEdit &editor, qint64 position, qint64 length,
                       const QString &replacement)
{
    editor.select(position, position + length);
    editor.setSelText(replacement);
    editor.select(position, position + replacement.size());
    editor.scrollCaret();
}

ReplaceAllOutcome replaceAllOccurrences(TextEdit &editor, const SearchOptions &options,
                                        const QString &replacement, qint64 from, qint64 to)
{
    ReplaceAllOutcome outcome;
    const QList<qint64> positions =
        findAllForward(TextEditSearchLines(editor), options.findText, options.matchCase,
                       options.wholeWord, from, to);
    if (positions.isEmpty())
        return outcome;
    const qint64 length = options.findText.size();
    const qint64 first = positions.front();
    const qint64 last = positions.back();
    editor.lines().beginUpdate();
    editor.select(first, last + length);
    QString replaced;
    ReplacedPieces pieces;
    {
        // The old stretch goes before the control takes the new one; the
        // undo keeps the replaced pieces only.
        const QString stretch = editor.selText();
        replaced = replaceAtPositions(stretch, first, positions, length, replacement, &pieces);
    }
    editor.setSelText(replaced, std::move(pieces));
    editor.lines().endUpdate();
    outcome.count = positions.size();
    outcome.lastPosition = last + (outcome.count - 1) * (replacement.size() - length);
    return outcome;
}
