#pragma once

#include "document/ReplacedPieces.h"
#include "search/SearchLines.h"
#include "search/SearchOptions.h"

#include <QList>
#include <QStringView>

// The line-by-line search of both search dialogs, as plain functions over
// SearchLines so that they run on a text control or on a plain string alike.
// Positions count characters (one per line break); a result is the position
// of the first character of the occurrence, or -1.

// The caret as the caret model keeps it (caretLine, caretColumn).
struct CaretPoint
{
    qint64 line = 0;
    qint64 column = 0;
    friend bool operator==(const CaretPoint &, const CaretPoint &) = default;
};

// Index of the first occurrence of pattern in text, -1 when there is none or
// either is empty. Without matchCase only the ASCII letters a-z are folded to
// A-Z; full-width letters, kana and everything else compare exactly.
qsizetype findPattern(QStringView text, QStringView pattern, bool matchCase);

// The word test: the character just before or just after the occurrence is an
// ASCII space inside part. The ends of part never count as a space.
bool passesWordTest(QStringView part, qsizetype index, qsizetype length);

// The first occurrence in part if it passes the word test (when wholeWord is
// set), else -1. Only the first occurrence of a part is ever considered.
qsizetype firstAcceptedOccurrence(QStringView part, QStringView pattern, bool matchCase,
                                  bool wholeWord);

// Downward scan. Refuses an empty range (start == end). A scan from the top
// (start == 0) first moves caret to line 0, column 0; that reset is the
// caller's to keep. The scan begins at caret, stepOver characters further on,
// and goes line by line; an occurrence must end at or before end.
qint64 searchForward(const SearchLines &lines, QStringView pattern, bool matchCase,
                     bool wholeWord, qint64 stepOver, qint64 start, qint64 end,
                     CaretPoint &caret);

// Upward scan. Refuses an empty range (start == end). Looks at the part of the
// caret's line before the caret, then at whole lines above it; on each line
// the occurrences are collected left to right without overlapping and the
// last accepted one is the result.
qint64 searchBackward(const SearchLines &lines, QStringView pattern, bool matchCase,
                      bool wholeWord, qint64 start, qint64 end, const CaretPoint &caret);

// One search step over the saved options of a dialog: works out the range from
// the start option (newSearch: the dialog's primary button is enabled) and
// the selection, and runs the scan of the chosen direction. stepOver is the
// length of the selected occurrence that a continued step skips (the search
// text, or the replacement after a replacement). caret is updated when the
// scan moved it to the top. continuedEnd bounds a continued downward step
// (the end of the selection a search within the selection began with); -1
// leaves it at the end of the text.
qint64 searchStep(const SearchLines &lines, const SearchOptions &options, bool newSearch,
                  qint64 selStart, qint64 selLength, qint64 stepOver, CaretPoint &caret,
                  qint64 continuedEnd = -1);

// The occurrences a replace-all replaces, in order: the first one at or after
// from, then each next one searched right after the previous, as repeated
// downward scans with the step over the occurrence would find them; each
// ends at or before to (-1: the end of the text).
QList<qint64> findAllForward(const SearchLines &lines, QStringView pattern, bool matchCase,
                             bool wholeWord, qint64 from = 0, qint64 to = -1);

// text is a stretch of the text with its own line breaks (CR LF is two
// characters but one position) beginning at position from. Every occurrence
// at positions (each of length characters, none with a line break in it) is
// replaced by replacement. pieces, when given, receives what was replaced
// where, so that an undo can keep that alone.
QString replaceAtPositions(QStringView text, qint64 from, const QList<qint64> &positions,
                           qint64 length, QStringView replacement, ReplacedPieces *pieces = nullptr);
