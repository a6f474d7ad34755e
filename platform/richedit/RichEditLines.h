#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

class TRichEdit;

// The control's lines as the windows count them (a rich edit's Lines): with
// word wrap off the logical lines, with word wrap on every screen line is a
// line of its own. The empty line after a final line break is not counted
// ("a\r\nb\r\n" and "a\r\nb" both have Count 2) but can be read and set.
// A view owned by its control (TRichEdit::Lines()); it holds no text itself.
class TRichEditLines
{
public:
    explicit TRichEditLines(TRichEdit &owner) : edit(owner) {}
    TRichEditLines(const TRichEditLines &) = delete;
    TRichEditLines &operator=(const TRichEditLines &) = delete;

    // Number of lines, without the empty line after a final break.
    qsizetype Count() const;
    // Text of line i without its break; empty at and beyond the end.
    QString line(qsizetype i) const;
    QString operator[](qsizetype i) const { return line(i); }
    // The same text as a view into the control's own storage, without a
    // copy; valid until the next change of the text (for scans).
    QStringView lineView(qsizetype i) const;
    // Columns [from, to) of that text (clamped to it), as a view; costs what
    // it covers, not the line's length.
    QStringView lineView(qsizetype i, qsizetype from, qsizetype to) const;
    // Replaces the text of line i and keeps its break (for a screen line:
    // replaces exactly that piece of its logical line). Breaks inside text
    // become line breaks of their own. One undo unit; fires change and
    // selection change. The empty line after a final break is line Count()
    // and can be set; beyond it nothing happens. Never limited by MaxLength.
    void setLine(qsizetype i, const QString &text);

    // Empties the control; clears the modified flag and the undo buffer.
    void Clear();
    // No repaint between BeginUpdate and the matching EndUpdate (they nest).
    // Queries stay exact meanwhile.
    void BeginUpdate();
    void EndUpdate();
    // This control's text := the other control's text, exactly, each line
    // keeping its own break: a soft wrap never becomes a line break. Acts as
    // setting Text (modified flag and undo cleared, caret at 0).
    void Assign(const TRichEditLines &other);

    TRichEdit &owner() const { return edit; }

private:
    TRichEdit &edit;
};
