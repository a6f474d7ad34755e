/*
 * Checks the compact strip's placement, task list and hit test rules as plain function calls, with
 * no window created. Most tests walk a table of inputs and expected results. A placement code, the
 * work area's edges, the strip's height and its stored place go into stripPlacement, which gives
 * back left, top and width. stripPlacementAfterChange gives the same answer for placed codes, but
 * for the free code it starts from the strip's current place and the whole screen. The cases share
 * no state that changes, so their order is free.
 */
#include "compact/CompactRules.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// One row of the parameter table. The name comes first because the suite's last argument turns it
// into the test's name, so it must be unique and hold only letters, digits and underscores.
struct PlaceCase
{
    const char *name;
    // Unsigned, so the row with -1 arrives as the largest 32-bit value and checks that a huge code
    // gets the bottom place too.
    quint32 code;
    WorkAreaEdges area;
    StripPlace expected;
};

// A 1280 x 800 screen; the strip is 27 high; compactTop 300, compactLeft 40,
// compactWidth 500.
constexpr WorkAreaEdges PanelBottom{0, 0, 1280, 770};
// The edges run left, top, right, bottom. Right and bottom are positions, not sizes, so this area
// is 770 high.
constexpr WorkAreaEdges PanelTop{0, 30, 1280, 800};
// The stored place gives its top first, while StripPlace gives its left first: 300, 40 here comes
// out of the free code as {40, 300, 500}.
constexpr StoredStrip Stored{300, 40, 500};

class PlacementTable : public testing::TestWithParam<PlaceCase>
{
};

// Runs once for each PlaceCase below. A bottom place is the area's bottom less the height, 770 -
// 27 = 743, and a right place is the area's right less the stored width, 1280 - 500 = 780. Full
// width ignores the stored width and spans the area, so a left edge of 60 leaves 1280 - 60 = 1220.
TEST_P(PlacementTable, PutsTheStripWhereItsCodeSays)
{
    const PlaceCase &c = GetParam();
    const StripPlace p = stripPlacement(c.code, c.area, 27, Stored);
    EXPECT_EQ(p.left, c.expected.left);
    EXPECT_EQ(p.top, c.expected.top);
    EXPECT_EQ(p.width, c.expected.width);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PlacementTable,
    testing::Values(
        PlaceCase{"BottomFullWidth", 0, PanelBottom, {0, 743, 1280}},
        PlaceCase{"TopFullWidth", 1, PanelBottom, {0, 0, 1280}},
        PlaceCase{"LeftBottom", 2, PanelBottom, {0, 743, 500}},
        PlaceCase{"LeftTop", 3, PanelBottom, {0, 0, 500}},
        PlaceCase{"RightBottom", 4, PanelBottom, {780, 743, 500}},
        PlaceCase{"RightTop", 5, PanelBottom, {780, 0, 500}},
        PlaceCase{"Free", 6, PanelBottom, {40, 300, 500}},
        PlaceCase{"SevenIsBottom", 7, PanelBottom, {0, 743, 1280}},
        PlaceCase{"MinusOneIsBottom", quint32(-1), PanelBottom, {0, 743, 1280}},
        // With the panel at the top the top codes sit below it, on the work
        // area's top, as the bottom codes sit on the work area's bottom.
        PlaceCase{"PanelTopBottom", 0, PanelTop, {0, 773, 1280}},
        PlaceCase{"PanelTopTop", 1, PanelTop, {0, 30, 1280}},
        PlaceCase{"PanelTopLeftTop", 3, PanelTop, {0, 30, 500}},
        PlaceCase{"PanelTopRightTop", 5, PanelTop, {780, 30, 500}},
        PlaceCase{"PanelTopRightBottom", 4, PanelTop, {780, 773, 500}},
        // A panel on the left moves the left edge of every placement but the free one.
        PlaceCase{"PanelLeftLeftBottom", 2, WorkAreaEdges{60, 0, 1280, 800}, {60, 773, 500}},
        PlaceCase{"PanelLeftTopFullWidth", 1, WorkAreaEdges{60, 0, 1280, 800}, {60, 0, 1220}}),
    [](const testing::TestParamInfo<PlaceCase> &i) { return std::string(i.param.name); });

// Width is limited before position. A stored width of 1280 in an area 1024 wide is first cut to
// 1024, and only then can left settle at 0. Otherwise the smallest move that brings the strip
// inside is used: a top of 765 would end at 792, past 770, so it becomes 743.
TEST(PlacementTable, TheStripStaysInsideTheWorkArea)
{
    constexpr WorkAreaEdges Small{0, 0, 1024, 670};      // a 1024 x 700 screen, panel at the bottom
    // With the left edge at 40 the widest strip is 1024 - 40 = 984, and a 500 wide strip at the
    // right starts at 1024 - 500 = 524.
    constexpr WorkAreaEdges PanelLeft{40, 0, 1024, 700}; // a 40 pixels wide panel on the left
    const struct
    {
        const char *name;
        quint32 code;
        WorkAreaEdges area;
        // Top, left, width, whereas the expected place beside it is left, top, width.
        StoredStrip stored;
        StripPlace expected;
    } table[] = {
        // The free place comes out from under a panel, by as little as needed.
        {"free under a top panel", placement::Free, PanelTop, {5, 40, 500}, {40, 30, 500}},
        {"free half below the work area", placement::Free, PanelBottom, {765, 40, 500}, {40, 743, 500}},
        {"free past the right edge", placement::Free, PanelBottom, {300, 1000, 500}, {780, 300, 500}},
        {"free left of a left panel", placement::Free, PanelLeft, {300, 10, 500}, {40, 300, 500}},
        {"free wider than the work area", placement::Free, Small, {300, 10, 1280}, {0, 300, 1024}},
        // A corner after a full-width placement on a larger screen is as wide
        // as the work area, not wider.
        {"right top, wider than the work area", placement::RightTop, Small, {0, 0, 1280}, {0, 0, 1024}},
        {"right bottom, wider than the work area", placement::RightBottom, Small, {0, 0, 1280}, {0, 643, 1024}},
        {"left top, wider than the work area", placement::LeftTop, Small, {0, 0, 1280}, {0, 0, 1024}},
        {"left bottom beside a left panel", placement::LeftBottom, PanelLeft, {0, 0, 1280}, {40, 673, 984}},
        {"right top beside a left panel", placement::RightTop, PanelLeft, {0, 0, 1280}, {40, 0, 984}},
        {"a narrower corner keeps its width", placement::RightTop, PanelLeft, {0, 0, 500}, {524, 0, 500}},
    };
    // The row's name goes with each check, since a failure in a loop would otherwise not tell
    // which row it came from.
    for (const auto &row : table) {
        const StripPlace p = stripPlacement(row.code, row.area, 27, row.stored);
        EXPECT_EQ(p.left, row.expected.left) << row.name;
        EXPECT_EQ(p.top, row.expected.top) << row.name;
        EXPECT_EQ(p.width, row.expected.width) << row.name;
    }
}

TEST(PlacementAfterAChange, PlacedCodesFollowTheNewWorkArea)
{
    // Where the strip was makes no difference to a placed code.
    const StripPlace there{5, 400, 600};
    // The free code 6 is left out because it alone depends on the current place. 9 stands for the
    // codes outside the table, which have to agree between both functions as well.
    for (quint32 code : {0u, 1u, 2u, 3u, 4u, 5u, 9u}) {
        const StripPlace p = stripPlacementAfterChange(code, PanelTop, QSize(1280, 800), 27, Stored, there);
        const StripPlace q = stripPlacement(code, PanelTop, 27, Stored);
        EXPECT_EQ(p.left, q.left) << code;
        EXPECT_EQ(p.top, q.top) << code;
        EXPECT_EQ(p.width, q.width) << code;
    }
}

// The limit here is the screen, not the work area. With the panel at the bottom the work area ends
// at 770, yet a strip at 773 stays, as 773 + 27 = 800 just fits the screen. At 780 it would end at
// 807 and comes up to 773.
TEST(PlacementAfterAChange, TheFreePlacementIsOnlyKeptInsideTheScreen)
{
    const struct
    {
        const char *name;
        StripPlace current;
        // A size with no origin: the screen is taken to start at 0, 0, so negative positions come
        // in to 0.
        QSize screen;
        StripPlace expected;
    } table[] = {
        {"inside stays", {100, 200, 300}, {1280, 800}, {100, 200, 300}},
        {"over the panel stays", {100, 773, 300}, {1280, 800}, {100, 773, 300}},
        {"partly below the screen comes up", {100, 780, 300}, {1280, 800}, {100, 773, 300}},
        {"past a smaller screen comes in", {1100, 760, 300}, {1024, 768}, {724, 741, 300}},
        {"left of the screen comes in", {-50, -10, 300}, {1024, 768}, {0, 0, 300}},
        {"wider than the screen is narrowed", {10, 10, 1500}, {1024, 768}, {0, 10, 1024}},
    };
    for (const auto &row : table) {
        // Stored differs from every row's current place, so a result built from it instead of
        // row.current would show up as a failure.
        const StripPlace p = stripPlacementAfterChange(placement::Free, PanelBottom, row.screen, 27,
                                                       Stored, row.current);
        EXPECT_EQ(p.left, row.expected.left) << row.name;
        EXPECT_EQ(p.top, row.expected.top) << row.name;
        EXPECT_EQ(p.width, row.expected.width) << row.name;
    }
}

// In these rows the strip is never listed and the main window always is, even while hidden.
// Another window follows the main window's visibility, so a dialog opened from the strip adds no
// second entry.
TEST(TaskList, OnlyTheMainWindowStandsForTheProgramWhileTheStripHoldsTheDocument)
{
    const struct
    {
        ProgramWindow window;
        bool compactActive, mainVisible, listed;
    } table[] = {
        {ProgramWindow::Strip, true, false, false},
        {ProgramWindow::Strip, true, true, false},
        {ProgramWindow::MainWindow, true, false, true},
        {ProgramWindow::MainWindow, false, true, true},
        {ProgramWindow::Other, true, false, false}, // a dialog opened from the strip
        {ProgramWindow::Other, true, true, true},   // the main window still shows
        {ProgramWindow::Other, false, true, true},
    };
    for (const auto &row : table)
        EXPECT_EQ(listedOnTaskList(row.window, row.compactActive, row.mainVisible), row.listed)
            << int(row.window) << row.compactActive << row.mainVisible;
}

// The strip's height is fixed by the caller, so no answer that would size it vertically may
// remain. Top and bottom turn into a caption, which drags the window, and corners keep just their
// horizontal half. Other answers pass through unchanged.
TEST(StripHitTest, TopAndBottomMoveCornersAndSidesSizeTheWidth)
{
    const struct
    {
        FrameHit usual, remapped;
    } table[] = {
        {FrameHit::Top, FrameHit::Caption},         {FrameHit::Bottom, FrameHit::Caption},
        {FrameHit::TopLeft, FrameHit::Left},        {FrameHit::BottomLeft, FrameHit::Left},
        {FrameHit::TopRight, FrameHit::Right},      {FrameHit::BottomRight, FrameHit::Right},
        {FrameHit::Left, FrameHit::Left},           {FrameHit::Right, FrameHit::Right},
        {FrameHit::Client, FrameHit::Client},       {FrameHit::Caption, FrameHit::Caption},
        {FrameHit::Nowhere, FrameHit::Nowhere},
    };
    for (const auto &row : table)
        EXPECT_EQ(stripHitTest(row.usual), row.remapped) << int(row.usual);
}

// With a border of 3 and a corner reach of 16, a point must lie in the border to count, but the
// corner extends further along it. {5, 0} is in the top border and within 16 of the left, so it is
// TopLeft; {399, 50} is in the right border and past 60 - 16 = 44, so it is BottomRight.
TEST(StripHitTest, UsualAnswerFromThePointersPlace)
{
    // The last pixel inside is 399, 59, which is why the rows use these for the right and bottom
    // edges.
    const QSize size(400, 60);
    const struct
    {
        QPoint pos;
        FrameHit usual;
    } table[] = {
        {{200, 0}, FrameHit::Top},          {{200, 59}, FrameHit::Bottom},
        {{0, 30}, FrameHit::Left},          {{399, 30}, FrameHit::Right},
        {{200, 30}, FrameHit::Client},      {{5, 0}, FrameHit::TopLeft},
        {{395, 59}, FrameHit::BottomRight}, {{0, 2}, FrameHit::TopLeft},
        {{399, 50}, FrameHit::BottomRight}, {{2, 59}, FrameHit::BottomLeft},
        {{390, 1}, FrameHit::TopRight},     {{-1, 5}, FrameHit::Nowhere},
    };
    for (const auto &row : table)
        EXPECT_EQ(usualHitTest(row.pos, size, 3, 16), row.usual) << row.pos.x() << "," << row.pos.y();
}

} // namespace
