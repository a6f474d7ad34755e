// The document's change signal: a copy of the text that makes every edit it
// reports, the new text read from the document (as the recovery journal
// does), is the text after every kind of edit through the control.
#include "document/CodePage.h"
#include "document/Document.h"
#include "document/TextStore.h"
#include "platform/Clipboard.h"
#include "textview/TextEdit.h"

#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

TEST(TextEditReplaced, ACopyThatMakesEachEditTheDocumentReportsStaysTheText)
{
    TextEdit edit;
    edit.resize(300, 200);
    edit.setMaxLength(100000);
    TextStore copy;
    int whole = 0;
    const Document &doc = edit.document();
    QObject::connect(&doc, &Document::textChanged, &edit, [&](const TextStore::Edit &e) {
        if (e.wholeText) {
            ++whole;
            copy.setText(doc.text().text());
        } else {
            copy.replace(e.from, e.from + e.removed, doc.text().textRange(e.from, e.from + e.inserted));
        }
    });
    edit.setText(QStringLiteral("a\r\nb\nc\rd") + cp932::escapeOf(char(0x85)));
    EXPECT_EQ(whole, 1);
    auto check = [&](const char *step) { EXPECT_EQ(copy.text(), edit.text()) << step; };

    edit.setSelStart(1);
    QTest::keyClicks(&edit, QStringLiteral("xy"));
    check("typing before a CR LF");
    QTest::keyClick(&edit, Qt::Key_Return);
    check("Enter");
    edit.setSelStart(edit.lineIndex(2));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    check("Backspace over a break");
    edit.select(2, 7);
    QTest::keyClick(&edit, Qt::Key_Delete);
    check("Delete of a selection");
    // A lone CR and an LF brought together become one break.
    edit.setText(QStringLiteral("p\rq\nr"));
    edit.select(2, 3);
    edit.setSelText(QString());
    check("a CR and an LF joined");
    setClipboardText(QStringLiteral("1\r\n2\n3"));
    edit.paste();
    check("paste");
    edit.undo();
    check("undo");
    edit.lines().setLine(0, QString::fromUtf16(u"😀行"));
    check("a line set");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"感じ"));
    QCoreApplication::sendEvent(&edit, &commit);
    check("input method");
    edit.setOverwriteMode(true);
    edit.setSelStart(0);
    QTest::keyClicks(&edit, QStringLiteral("ZZ"));
    check("overwrite over a pair");
    edit.selectAll();
    edit.cut();
    check("cut of everything");
}
