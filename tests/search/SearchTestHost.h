#pragma once

#include "platform/richedit/RichEdit.h"
#include "search/SearchHost.h"
#include "settings/TextConfig.h"

#include <QList>
#include <QWidget>

// The main window as the search dialogs see it: both editors, and a caret
// model that names the first character of the selection (LastKey 0) of the
// editor holding the document after every selection change.
class SearchTestHost : public SearchHost
{
public:
    TTextConfig config;
    QWidget main;
    TRichEdit RTMain{&main};
    TRichEdit Edt_Comd;
    int lastKeyResets = 0;
    int caretUpdates = 0;
    QList<TRichEdit *> keptVisible;

    SearchTestHost()
    {
        for (TRichEdit *e : {&RTMain, &Edt_Comd})
            QObject::connect(e, &TRichEdit::selectionChanged, &main, [this, e] {
                if ((e == &Edt_Comd) == config.CompactActive)
                    track(e);
            });
    }

    void track(TRichEdit *e)
    {
        const qint64 p = e->SelStart();
        const qint64 line = e->LineFromChar(p);
        config.SetCaretColumn(p - e->LineIndex(line));
        config.SetCaretLine(line);
    }

    QWidget *mainWindow() override { return &main; }
    TRichEdit *mainEditor() override { return &RTMain; }
    TRichEdit *compactEditor() override { return &Edt_Comd; }
    void resetLastKey() override { ++lastKeyResets; }
    void updateCaretStatus(TRichEdit *editor) override
    {
        ++caretUpdates;
        track(editor);
    }
    void keepCaretVisible(TRichEdit *editor) override { keptVisible.append(editor); }
    void markModified() override { config.SetModified(true); }

    // The document's text with the caret at position (the selection empty).
    void load(const QString &text, qint64 caret = 0, TRichEdit *target = nullptr)
    {
        TRichEdit *e = target ? target : &RTMain;
        e->setText(text);
        e->setSelStart(caret);
        track(e);
    }
};
