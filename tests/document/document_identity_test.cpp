// What the document is as a file (its path and name) and its two modified
// flags: the text's own, set by every change, and the program's mark, set
// and cleared only where the windows' rules say.
#include "document/Document.h"

#include <gtest/gtest.h>

TEST(DocumentIdentity, TheNameIsWhatFollowsThePathsLastSeparator)
{
    const struct
    {
        const char *path, *fileName;
    } rows[] = {
        {"", ""},                       // new, untitled
        {"/home/u/memo.txt", "memo.txt"},
        {"/memo.txt", "memo.txt"},
        {"/home/u/", ""},               // a folder alone names no file
        {"/home/u/a b/c.d.txt", "c.d.txt"},
    };
    Document doc;
    EXPECT_TRUE(doc.path().isEmpty()) << "a new document is untitled";
    for (const auto &r : rows) {
        SCOPED_TRACE(r.path);
        doc.setPath(QString::fromUtf8(r.path));
        EXPECT_EQ(doc.path(), QString::fromUtf8(r.path));
        EXPECT_EQ(doc.fileName(), QString::fromUtf8(r.fileName));
    }
}

TEST(DocumentIdentity, TheProgramsMarkAndTheTextsFlagChangeIndependently)
{
    // Each step, then what the text's flag and the program's mark are.
    enum class Step { SetText, Type, Undo, ClearTextFlag, Mark, Unmark, SetPath };
    const struct
    {
        Step step;
        bool modified, marked;
    } rows[] = {
        {Step::Mark, false, true},
        {Step::SetText, false, true},      // loading clears the text's flag only
        {Step::Type, true, true},
        {Step::Unmark, true, false},       // a change alone never sets the mark
        {Step::Type, true, false},
        {Step::Undo, true, false},
        {Step::ClearTextFlag, false, false},
        {Step::Mark, false, true},
        {Step::SetPath, false, true},      // a new name keeps both
        {Step::SetText, false, true},
        {Step::Unmark, false, false},
    };
    Document doc;
    int i = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(i++);
        switch (r.step) {
        case Step::SetText: doc.setText(QStringLiteral("abc\r\n")); break;
        case Step::Type: doc.replace(0, 0, QStringLiteral("x"), Document::EditKind::Typing, {}); break;
        case Step::Undo: doc.undo(); break;
        case Step::ClearTextFlag: doc.setModified(false); break;
        case Step::Mark: doc.setMarkedModified(true); break;
        case Step::Unmark: doc.setMarkedModified(false); break;
        case Step::SetPath: doc.setPath(QStringLiteral("/d/new.txt")); break;
        }
        EXPECT_EQ(doc.modified(), r.modified);
        EXPECT_EQ(doc.markedModified(), r.marked);
    }
}
