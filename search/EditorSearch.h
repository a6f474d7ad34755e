#pragma once

#include "search/SearchEngine.h"
#include "search/SearchOptions.h"

#include <QString>

class SearchHost;
class TextEdit;

// The search engine applied to a text control and the caret model.

// The editor that holds the document: the strip's while the compact mode is
// on, otherwise the main editor.
TextEdit *targetEditor(SearchHost &host);

// Works out the range and runs the scan (a search step without its outcome)
// on editor's logical lines, starting at the host's caret model. A scan from
// the top leaves the model at line 0, column 0. continuedEnd as in
// searchStep. The found position or -1.
qint64 runSearchStep(const TextEdit &editor, SearchHost &host,
                     const SearchOptions &options, bool newSearch, qint64 stepOver,
                     qint64 continuedEnd = -1);

// The caret model's line and column (the control's lines: screen lines with
// word wrap on) as a logical line and column of editor. A column past its
// line's end stands for the line's end.
CaretPoint logicalCaret(const TextEdit &editor, qint64 line, qint64 column);

// Selects a found occurrence the way a search step does: lastKey := 0, the
// selection, scroll to the caret.
void selectOccurrence(SearchHost &host, TextEdit &editor, qint64 position, qint64 length);

// Replaces the length characters at position by replacement (one undo step,
// the rest of the line and its break stay) and selects the inserted text.
void replaceOccurrence(TextEdit &editor, qint64 position, qint64 length,
                       const QString &replacement);

struct ReplaceAllOutcome
{
    qint64 count = 0;
    qint64 lastPosition = -1; // where the last replacement now stands
};

// Replaces, in one undo step, every occurrence of options.findText in
// [from, to) (to -1: the end of the text) downward (matchCase and wholeWord
// as in options), each search continuing after the previous replacement so
// that inserted text is never searched again. The selection is left to the
// caller.
ReplaceAllOutcome replaceAllOccurrences(TextEdit &editor, const SearchOptions &options,
                                        const QString &replacement, qint64 from = 0,
                                        qint64 to = -1);
