#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

class TextEdit;

// The control's lines as the windows count them: with
// word wrap off the logical lines, with word wrap on every screen line is a
// line of its own. The empty line after a final line break is not counted
// ("a\r\nb\r\n" and "a\r\nb" both have Count 2) but can be read and set.
// A view owned by its control (TextEdit::lines()); it holds no text itself.
class TextLines
{
public:
    explicit TextLines(TextEdit &owner) : edit(owner) {}
    TextLines(const TextLines &) = delete;
    TextLines &operator=(const TextLines &) = delete;

    // Number of lines, without the empty line after a final break.
    qsizetype count() const;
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
    // selection change. The empty line after a final break is line count()
    // and can be set; beyond it nothing happens. Never limited by maxLength.
    void setLine(qsizetype i, const QString &text);

    // Empties the control; clears the modified flag and the undo buffer.
    void clear();
    // No repaint between beginUpdate and the matching endUpdate (they nest).
    // Queries stay exact meanwhile.
    void beginUpdate();
    void endUpdate();
    // This control's text := the other control's text, exactly, each line
    // keeping its own break: a soft wrap never becomes a line break. Acts as
    // setting Text (modified flag and undo cleared, caret at 0).
    void assign(const TextLines &other);

    TextEdit &owner() const { return edit; }

private:
    TextEdit &edit;
};
