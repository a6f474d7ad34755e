#include "editing/KeyRules.h"

#include <gtest/gtest.h>

namespace {

struct GroupRow
{
    quint16 key;
    KeyUpGroup group;
};

// Every listed key, the codes on either side of each range, and typing keys
// that lie between them (Kana, Insert, Num Lock, the Windows and application keys).
// clang-format off
const GroupRow groupRows[] = {
    {vk::Back, KeyUpGroup::Deletion}, {vk::Delete, KeyUpGroup::Deletion},
    {vk::Return, KeyUpGroup::Enter},
    {vk::Tab, KeyUpGroup::Ignored}, {vk::Shift, KeyUpGroup::Ignored},
    {vk::Control, KeyUpGroup::Ignored}, {vk::Menu, KeyUpGroup::Ignored},
    {vk::Capital, KeyUpGroup::Ignored}, {vk::Kanji, KeyUpGroup::Ignored},
    {vk::Escape, KeyUpGroup::Ignored}, {vk::Convert, KeyUpGroup::Ignored},
    {vk::NonConvert, KeyUpGroup::Ignored},
    {vk::Prior, KeyUpGroup::Ignored}, {vk::Next, KeyUpGroup::Ignored},
    {vk::End, KeyUpGroup::Ignored}, {vk::Home, KeyUpGroup::Ignored},
    {vk::Left, KeyUpGroup::Ignored}, {vk::Up, KeyUpGroup::Ignored},
    {vk::Right, KeyUpGroup::Ignored}, {vk::Down, KeyUpGroup::Ignored},
    {vk::F1, KeyUpGroup::Ignored}, {vk::F5, KeyUpGroup::Ignored}, {vk::F12, KeyUpGroup::Ignored},
    {vk::Scroll, KeyUpGroup::Ignored}, {vk::Processkey, KeyUpGroup::Ignored},
    {240, KeyUpGroup::Ignored}, {243, KeyUpGroup::Ignored}, {244, KeyUpGroup::Ignored},
    {vk::Space, KeyUpGroup::Typing}, {41, KeyUpGroup::Typing},
    {vk::Insert, KeyUpGroup::Typing}, {vk::Kana, KeyUpGroup::Typing},
    {vk::Pause, KeyUpGroup::Typing}, {19, KeyUpGroup::Typing}, {26, KeyUpGroup::Typing},
    {'A', KeyUpGroup::Typing}, {'Z', KeyUpGroup::Typing}, {'0', KeyUpGroup::Typing},
    {vk::LWin, KeyUpGroup::Typing}, {vk::RWin, KeyUpGroup::Typing}, {vk::Apps, KeyUpGroup::Typing},
    {111, KeyUpGroup::Typing}, {124, KeyUpGroup::Typing},
    {vk::NumLock, KeyUpGroup::Typing}, {146, KeyUpGroup::Typing},
    {vk::Oem1, KeyUpGroup::Typing}, {vk::OemMinus, KeyUpGroup::Typing}, {vk::Oem102, KeyUpGroup::Typing},
    {228, KeyUpGroup::Typing}, {230, KeyUpGroup::Typing}, {241, KeyUpGroup::Typing},
    {242, KeyUpGroup::Typing}, {245, KeyUpGroup::Typing},
};
// clang-format on

TEST(KeyUpGroups, EveryKeyCodeOfTheTable)
{
    for (const GroupRow &r : groupRows)
        EXPECT_EQ(keyUpGroup(r.key), r.group) << "key " << r.key;
}

// The release of the key last pressed, in an editor whose text has changed.
KeyUpInput plainRelease(quint16 key)
{
    KeyUpInput in;
    in.key = key;
    in.lastKey = key;
    in.controlModified = true;
    return in;
}

TEST(KeyUpDecisions, BothEditorsMarkModifiedExactlyForChangingKeys)
{
    for (const GroupRow &r : groupRows) {
        for (const bool compact : {false, true}) {
            const KeyUpInput in = plainRelease(r.key);
            const KeyUpDecision d = compact ? compactKeyUpDecision(in) : mainKeyUpDecision(in);
            const bool changes = r.group != KeyUpGroup::Ignored;
            EXPECT_EQ(d.markModified, changes) << "key " << r.key << " compact " << compact;
            EXPECT_EQ(d.clearLastKey, changes) << "key " << r.key << " compact " << compact;
            EXPECT_EQ(d.refreshLineCount, r.group == KeyUpGroup::Deletion) << "key " << r.key;
            EXPECT_EQ(d.showInsertMode, !compact && r.key == vk::Insert) << "key " << r.key;
        }
    }
}

TEST(KeyUpDecisions, ReleasesThatDoNotCount)
{
    for (const bool compact : {false, true}) {
        auto decide = [compact](const KeyUpInput &in) {
            return compact ? compactKeyUpDecision(in) : mainKeyUpDecision(in);
        };
        // A shortcut's release (Ctrl held) leaves everything, lastKey included.
        KeyUpInput ctrl = plainRelease('S');
        ctrl.shift = Qt::ControlModifier | Qt::ShiftModifier;
        KeyUpDecision d = decide(ctrl);
        EXPECT_FALSE(d.markModified || d.clearLastKey || d.showInsertMode);

        // A key pressed elsewhere, or consumed by a command.
        KeyUpInput none = plainRelease('A');
        none.lastKey = 0;
        d = decide(none);
        EXPECT_FALSE(d.markModified || d.clearLastKey);

        // The control has never changed its text: lastKey is reset, nothing marked.
        KeyUpInput clean = plainRelease('A');
        clean.controlModified = false;
        d = decide(clean);
        EXPECT_FALSE(d.markModified);
        EXPECT_TRUE(d.clearLastKey);

        // Another key than the last one pressed.
        KeyUpInput other = plainRelease('A');
        other.lastKey = 'B';
        d = decide(other);
        EXPECT_FALSE(d.markModified);
        EXPECT_TRUE(d.clearLastKey);

        // Enter while the find dialog is shown belongs to the search.
        KeyUpInput enter = plainRelease(vk::Return);
        enter.findDialogVisible = true;
        d = decide(enter);
        EXPECT_FALSE(d.markModified || d.clearLastKey);

        // Shift and Alt do not stop a release.
        KeyUpInput shifted = plainRelease('A');
        shifted.shift = Qt::ShiftModifier | Qt::AltModifier;
        EXPECT_TRUE(decide(shifted).markModified);
    }
}

TEST(InsertIndicator, AnInsertReleaseWithoutCtrlShowsTheControlsMode)
{
    // The control switches its mode on a plain Insert only; Shift+Insert
    // pastes and Ctrl+Insert copies.
    bool overwrite = false;
    bool insertMode = true;
    auto release = [&](Qt::KeyboardModifiers shift, bool controlModified) {
        if (shift == Qt::NoModifier)
            overwrite = !overwrite;
        KeyUpInput in = plainRelease(vk::Insert);
        in.shift = shift;
        in.controlModified = controlModified;
        if (mainKeyUpDecision(in).showInsertMode)
            insertMode = !overwrite;
        return insertModeText(insertMode);
    };
    EXPECT_EQ(insertModeText(true), QStringLiteral("挿入"));
    EXPECT_EQ(release(Qt::NoModifier, false), QStringLiteral("上書き")); // also before any change
    EXPECT_EQ(release(Qt::NoModifier, true), QStringLiteral("挿入"));
    EXPECT_EQ(release(Qt::ControlModifier, true), QStringLiteral("挿入"));
    EXPECT_EQ(release(Qt::ShiftModifier, true), QStringLiteral("挿入")) << "Shift+Insert pastes, the mode stays";
    EXPECT_EQ(release(Qt::NoModifier, true), QStringLiteral("上書き"));
    EXPECT_EQ(release(Qt::ShiftModifier, true), QStringLiteral("上書き"));
    EXPECT_EQ(release(Qt::ControlModifier | Qt::ShiftModifier, true), QStringLiteral("上書き"));

    // Ctrl+Insert is let go Insert first: the Ctrl released afterwards finds
    // Insert as the last key, and still must not toggle.
    KeyUpInput in = plainRelease(vk::Control);
    in.lastKey = vk::Insert;
    const KeyUpDecision d = mainKeyUpDecision(in);
    EXPECT_FALSE(d.showInsertMode);
    EXPECT_FALSE(d.markModified);
    EXPECT_TRUE(d.clearLastKey);
    EXPECT_FALSE(compactKeyUpDecision(plainRelease(vk::Insert)).showInsertMode);
}

TEST(ChangeHandler, MarksModifiedOnlyOutsideLoadingAndCompactMode)
{
    EXPECT_TRUE(changeMarksModified(false, false, false));
    EXPECT_FALSE(changeMarksModified(true, false, false));
    EXPECT_FALSE(changeMarksModified(false, true, false));
    EXPECT_FALSE(changeMarksModified(false, false, true));
}

TEST(EditMenu, EnabledStates)
{
    EditMenuState s = editMenuState(false, 0, 0, false);
    EXPECT_FALSE(s.undo || s.copy || s.cut || s.deleteSelection || s.selectAll || s.paste);
    s = editMenuState(true, 3, 10, true);
    EXPECT_TRUE(s.undo && s.copy && s.cut && s.deleteSelection && s.selectAll && s.paste);
    s = editMenuState(false, 0, 10, true);
    EXPECT_FALSE(s.copy || s.cut || s.deleteSelection);
    EXPECT_TRUE(s.selectAll && s.paste);
}

} // namespace
