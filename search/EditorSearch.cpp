#include "search/EditorSearch.h"

#include "platform/richedit/RichEdit.h"
#include "search/RichEditSearchLines.h"
#include "search/SearchEngine.h"
#include "search/SearchHost.h"
#include "settings/TextConfig.h"

TRichEdit *targetEditor(SearchHost &host, const TTextConfig &config)
{
    return config.CompactActive ? host.compactEditor() : host.mainEditor();
}

CaretPoint logicalCaret(const TRichEdit &editor, qint64 line, qint64 column)
{
    const qint64 start = editor.LineIndex(line);
    qint64 position = start + column;
    // Mostly the caret model names the selection's start: no need to look
    // at the line's length then.
    if (start < 0)
        position = editor.TextLength();
    else if (position != editor.SelStart() || column < 0)
        position = start + qBound<qint64>(0, column, editor.lineLength(line));
    qsizetype logicalColumn = 0;
    const qint64 logical = editor.logicalLineOfPosition(position, &logicalColumn);
    return CaretPoint{logical, logicalColumn};
}

qint64 runSearchStep(const TRichEdit &editor, TTextConfig &config,
                     const TSearchOptions &options, bool newSearch, qint64 stepOver,
                     qint64 continuedEnd)
{
    const RichEditSearchLines lines(editor);
    // The caret model keeps 64-bit values; the scans work on 32-bit ones.
    CaretPoint caret = logicalCaret(editor, qint32(config.CaretLine), qint32(config.CaretColumn));
    const CaretPoint before = caret;
    const qint64 found = searchStep(lines, options, newSearch, editor.SelStart(),
                                    editor.SelLength(), stepOver, caret, continuedEnd);
    // The scans move the caret only to the top of the text, which is line 0,
    // column 0 in the caret model too.
    if (!(caret == before)) {
        config.SetCaretLine(caret.line);
        config.SetCaretColumn(caret.column);
    }
    return found;
}

void selectOccurrence(SearchHost &host, TRichEdit &editor, qint64 position, qint64 length)
{
    host.resetLastKey();
    // SelStart and SelLength in one step: one selection change, not two.
    editor.select(position, position + length);
    editor.ScrollCaret();
}

void replaceOccurrence(TRichEdit &editor, qint64 position, qint64 length,
                       const QString &replacement)
{
    editor.select(position, position + length);
    editor.setSelText(replacement);
    editor.select(position, position + replacement.size());
    editor.ScrollCaret();
}

ReplaceAllOutcome replaceAllOccurrences(TRichEdit &editor, const TSearchOptions &options,
                                        const QString &replacement, qint64 from, qint64 to)
{
    ReplaceAllOutcome outcome;
    const QList<qint64> positions =
        findAllForward(RichEditSearchLines(editor), options.FindText, options.MatchCase,
                       options.WholeWord, from, to);
    if (positions.isEmpty())
        return outcome;
    const qint64 length = options.FindText.size();
    const qint64 first = positions.front();
    const qint64 last = positions.back();
    editor.Lines().BeginUpdate();
    editor.select(first, last + length);
    QString replaced;
    ReplacedPieces pieces;
    {
        // The old stretch goes before the control takes the new one; the
        // undo keeps the replaced pieces only.
        const QString stretch = editor.SelText();
        replaced = replaceAtPositions(stretch, first, positions, length, replacement, &pieces);
    }
    editor.setSelText(replaced, std::move(pieces));
    editor.Lines().EndUpdate();
    outcome.count = positions.size();
    outcome.lastPosition = last + (outcome.count - 1) * (replacement.size() - length);
    return outcome;
}
