#pragma once

#include "textview/TextEdit.h"
#include "search/SearchHost.h"
#include "settings/Settings.h"

#include <QList>
#include <QWidget>

// The main window as the search dialogs see it: both editors, and a caret
// model that names the first character of the selection (lastKey 0) of the
// editor holding the document after every selection change.
class SearchTestHost : public SearchHost
{
public:
    Settings config;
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
                if ((e == &stripEditor) == config.compactActive)
                    track(e);
            });
    }

    void track(TextEdit *e)
    {
        const qint64 p = e->selStart();
        const qint64 line = e->lineFromChar(p);
        config.setCaretColumn(p - e->lineIndex(line));
        config.setCaretLine(line);
    }

    QWidget *mainWindow() override { return &main; }
    TextEdit *mainEditor() override { return &editor; }
    TextEdit *compactEditor() override { return &stripEditor; }
    void resetLastKey() override { ++lastKeyResets; }
    void updateCaretStatus(TextEdit *editor) override
    {
        ++caretUpdates;
        track(editor);
    }
    void keepCaretVisible(TextEdit *editor) override { keptVisible.append(editor); }
    void markModified() override { config.setModified(true); }

    // The document's text with the caret at position (the selection empty).
    void load(const QString &text, qint64 caret = 0, TextEdit *target = nullptr)
    {
        TextEdit *e = target ? target : &editor;
        e->setText(text);
        e->setSelStart(caret);
        track(e);
    }
};
