// The recovery journal of the open document: which editor it follows, when
// it starts again, and a document it gives back.
#include "editor/MainWindow.h"

#include "compact/CompactStrip.h"
#include "document/Document.h"
#include "document/FileSystem.h"
#include "document/JournalFiles.h"
#include "document/RecoveryJournal.h"
#include "editor/DocumentRules.h"
#include "settings/Settings.h"
#include "textview/TextEdit.h"

#include <QTimer>

void MainWindow::followInJournal(TextEdit *target)
{
    // The text is the document's, whichever editor shows it; the caret is
    // the editor's.
    for (const QMetaObject::Connection &c : journalLinks)
        disconnect(c);
    journalLinks.clear();
    journal->follow(target->document());
    // The journal is the context: the link goes with it.
    journalLinks.append(connect(target, &TextEdit::selectionChanged, journal, [this, target] {
        journal->recordSelection(target->anchorPosition(), target->caretPosition());
    }));
    journal->recordSelection(target->anchorPosition(), target->caretPosition());
}

void MainWindow::resetJournal()
{
    journal::Identity identity;
    if (!document().fileName().isEmpty()) {
        identity.path = encodeFileName(document().path());
        const Document &doc = editor->document();
        identity.encoding = doc.encoding();
        identity.size = doc.fileSize();
        identity.modifiedNs = doc.modifiedNs();
    }
    journal->reset(identity);
}

void MainWindow::restoreDocument(JournalFile file, const journal::Contents &contents)
{
    const journal::Identity &id = contents.identity;
    {
        loading = true;
        editor->setMaxLength(maxLengthAfter(std::max<qint64>(id.size, contents.text.size())));
        editor->lines().beginUpdate();
        applyWrapRect();
        editor->setText(contents.text);
        applyWrapRect();
        editor->lines().endUpdate();
        loading = false;
    }
    editor->document().setEncoding(id.encoding);
    showEncodingStatus();
    if (!id.path.isEmpty()) {
        // Size and time as loaded, so that a save still notices a change
        // another program made to the file since.
        setDocumentPath(decodeFileName(id.path));
        editor->document().setFileState(id.size, id.modifiedNs);
    }
    setLineCount(editor->lines().count());
    journal->adopt(std::move(file), contents);
    const qint64 anchor = contents.view.anchor, caret = contents.view.caret;
    editor->select(anchor, caret);
    jumpLine = 0;
    editor->document().setModified(true);
    document().setMarkedModified(true);
    updateTitle();
    showModifiedTitle();
    // Showing the window puts the caret where the settings say: the
    // restored one comes back after that.
    QTimer::singleShot(0, this, [this, anchor, caret] {
        TextEdit *target = compactModeOn && strip ? strip->editor() : editor;
        target->select(anchor, caret);
        target->scrollCaret();
    });
}
