#include "editing/EditCommands.h"

#include "platform/Clipboard.h"
#include "platform/KeyCodes.h"
#include "textview/TextEdit.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One editor in a shown, active window, so that the commands that need the
// focus find it; the window's last key and what the commands marked.
struct Editor
{
    QWidget window;
    TextEdit *edit = new TextEdit(&window);
    quint16 lastKey = 0;
    QStringList marks;
    EditCommands commands;

    explicit Editor(EditCommands::LastKeyRule rule)
        : commands(*edit, lastKey, rule, [this](bool showTitle) { marks << (showTitle ? "title" : "flag"); })
    {
        (new QVBoxLayout(&window))->addWidget(edit);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }
};

// What each command does to the window's last key and whether it marks the
// document modified, for the main editor and the strip.
TEST(EditCommands, EachCommandOfBothEditorsForgetsTheLastKeyAndMarksTheDocumentAsItsMenuDoes)
{
    using Rule = EditCommands::LastKeyRule;
    const struct
    {
        const char *name;
        void (EditCommands::*command)();
        bool mainForgets, stripForgets;
        QString marks; // with the text "abc def", "def" selected and "xyz" on the clipboard
    } table[] = {
        {"undo", &EditCommands::undo, false, true, QStringLiteral("flag")},
        {"copy", &EditCommands::copy, true, true, QString()},
        {"cut", &EditCommands::cut, false, true, QStringLiteral("title")},
        {"paste", &EditCommands::paste, false, true, QStringLiteral("title")},
        {"delete", &EditCommands::deleteSelection, false, true, QStringLiteral("title")},
        {"select all", &EditCommands::selectAll, true, true, QString()},
        {"go to start", &EditCommands::goToStart, false, false, QString()},
    };
    for (const Rule rule : {Rule::ClearedByCopyAndSelectAll, Rule::ClearedByEveryCommand}) {
        const bool strip = rule == Rule::ClearedByEveryCommand;
        for (const auto &row : table) {
            Editor e(rule);
            ASSERT_TRUE(e.edit->hasFocus());
            e.edit->setText(QStringLiteral("abc"));
            e.edit->setSelStart(3);
            e.edit->setSelText(QStringLiteral(" def")); // something to undo
            e.edit->select(4, 7);
            setClipboardText(QStringLiteral("xyz"));
            e.lastKey = 'A';
            (e.commands.*row.command)();
            const bool forgets = strip ? row.stripForgets : row.mainForgets;
            EXPECT_EQ(e.lastKey, forgets ? 0 : 'A') << row.name << (strip ? " (strip)" : " (main)");
            EXPECT_EQ(e.marks.join(u','), row.marks) << row.name;
        }
    }
}

TEST(EditCommands, WhatEachCommandDoesToTheText)
{
    Editor e(EditCommands::LastKeyRule::ClearedByCopyAndSelectAll);
    e.edit->setText(QStringLiteral("abc"));
    e.edit->setSelStart(3);
    e.edit->setSelText(QStringLiteral(" def"));
    e.edit->select(4, 7);
    e.commands.copy();
    EXPECT_EQ(clipboardText(), QStringLiteral("def"));
    e.commands.cut();
    EXPECT_EQ(e.edit->text(), QStringLiteral("abc "));
    e.commands.paste();
    e.commands.paste();
    EXPECT_EQ(e.edit->text(), QStringLiteral("abc defdef"));
    // One level of undo only: a second undo cannot redo.
    e.commands.undo();
    EXPECT_EQ(e.edit->text(), QStringLiteral("abc def"));
    EXPECT_FALSE(e.edit->canUndo());
    e.marks.clear();
    e.commands.undo();
    EXPECT_TRUE(e.marks.isEmpty()) << "nothing to undo marks nothing";
    e.commands.goToEnd();
    EXPECT_EQ(e.edit->selStart(), 7);
    e.commands.selectAll();
    EXPECT_EQ(e.edit->selLength(), 7);
    e.commands.deleteSelection();
    EXPECT_EQ(e.edit->text(), QString());
    // Without the focus, copy, cut and paste do nothing; delete still acts.
    e.edit->setText(QStringLiteral("abc"));
    e.edit->selectAll();
    e.edit->clearFocus();
    setClipboardText(QStringLiteral("xyz"));
    e.commands.cut();
    e.commands.paste();
    EXPECT_EQ(e.edit->text(), QStringLiteral("abc"));
    e.commands.deleteSelection();
    EXPECT_EQ(e.edit->text(), QString());
}

} // namespace
