#pragma once

#include "textview/TextEdit.h"
#include "search/SearchHost.h"

#include <QList>
#include <QWidget>

// The main window as the search dialogs see it: both editors, and a caret
// model that names the first character of the selection (lastKey 0) of the
// editor holding the document after every selection change.
class SearchTestHost : public SearchHost
{
public:
    // What the main window keeps: whether the strip holds the document, the
    // caret model and the program's modified mark.
    bool compactModeOn = false;
    qint64 caretModelLine = 0, caretModelColumn = 0;
    bool markedModified = false;
    QWidget main;
    TextEdit editor{&main};
    TextEdit stripEditor;
    int lastKeyResets = 0;
    int caretUpdates = 0;
    QList<TextEdit *> keptVisible;

    SearchTestHost()
    {
        for (TextEdit *e : {&editor, &stripEditor})
            QObject::connect(e, &TextEdit::selectionChanged, &main, [this, e] {
                if ((e == &stripEditor) == compactModeOn)
                    track(e);
            });
    }

    void track(TextEdit *e)
    {
        const qint64 p = e->selStart();
        const qint64 line = e->lineFromChar(p);
        setCaretModel(line, p - e->lineIndex(line));
    }

    QWidget *mainWindow() override { return &main; }
    TextEdit *mainEditor() override { return &editor; }
    TextEdit *compactEditor() override { return &stripEditor; }
    bool compactActive() const override { return compactModeOn; }
    qint64 caretLine() const override { return caretModelLine; }
    qint64 caretColumn() const override { return caretModelColumn; }
    void setCaretModel(qint64 line, qint64 column) override
    {
        caretModelLine = line;
        caretModelColumn = column;
    }
    void resetLastKey() override { ++lastKeyResets; }
    void updateCaretStatus(TextEdit *editor) override
    {
        ++caretUpdates;
        track(editor);
    }
    void keepCaretVisible(TextEdit *editor) override { keptVisible.append(editor); }
    void markModified() override { markedModified = true; }

    // The document's text with the caret at position (the selection empty).
    void load(const QString &text, qint64 caret = 0, TextEdit *target = nullptr)
    {
        TextEdit *e = target ? target : &editor;
        e->setText(text);
        e->setSelStart(caret);
        track(e);
    }
};
