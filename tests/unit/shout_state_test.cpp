/*
 * Checks the state that holds the loaded lines: its empty start, appending, the upper limit on
 * lines and the partial reset at window load. Lines are numbered from 1, with LineCount counting
 * real lines while ShoutLines also holds an unused element 0. Appending leaves SendPosition where
 * it was.
 */
#include <gtest/gtest.h>

#include "engine/shout_state.h"

namespace ulmora {
namespace {

TEST(ShoutState, StartsEmptyWithNoTarget) {
    ShoutState state;
    ScanWindow target;
    EXPECT_EQ(state.LineCount, 0);
    EXPECT_TRUE(state.ShoutLines.empty());
    EXPECT_EQ(state.SendPosition, 0);
    EXPECT_FALSE(state.ContentLoaded);
    EXPECT_FALSE(target.TargetTitle.has_value());
    EXPECT_EQ(target.TargetWindow, 0u);
}

TEST(ShoutState, AppendKeepsElementZeroUnusedAndEarlierLines) {
    ShoutState state;
    for (const char16_t* line : {u"a", u"", u" \tc "}) ASSERT_TRUE(state.AppendLine(line));
    // Set between two batches so that an append which moved or cleared the position would show at
    // the end.
    state.SendPosition = 2;
    for (const char16_t* line : {u"第四", u"e"}) ASSERT_TRUE(state.AppendLine(line));

    EXPECT_EQ(state.LineCount, 5);
    ASSERT_EQ(state.ShoutLines.size(), 6u);
    EXPECT_EQ(state.ShoutLines[0], u"");
    EXPECT_EQ(state.Line(1), u"a");
    EXPECT_EQ(state.Line(2), u"");
    EXPECT_EQ(state.Line(3), u" \tc ");
    EXPECT_EQ(state.Line(4), u"第四");
    EXPECT_EQ(state.Line(5), u"e");
    EXPECT_EQ(state.SendPosition, 2);
}

TEST(ShoutState, RefusesTheLineAfterTheLast16BitCount) {
    ShoutState state;
    for (int i = 0; i < kMaxLines; ++i) ASSERT_TRUE(state.AppendLine(u"x"));
    EXPECT_TRUE(state.Full());
    EXPECT_FALSE(state.AppendLine(u"one too many"));
    EXPECT_EQ(state.LineCount, kMaxLines);
    // One more than the count because element 0 takes a slot; the refused line must not have grown
    // the vector either.
    EXPECT_EQ(state.ShoutLines.size(), static_cast<std::size_t>(kMaxLines) + 1);
}

TEST(ShoutState, WindowLoadResetTouchesOnlyPositionAndLoadedFlag) {
    ShoutState state;
    state.AppendLine(u"a");
    state.SendPosition = 1;
    state.ContentLoaded = true;
    ResetAtWindowLoad(state);
    EXPECT_EQ(state.SendPosition, 0);
    EXPECT_FALSE(state.ContentLoaded);
    EXPECT_EQ(state.LineCount, 1);
    EXPECT_EQ(state.Line(1), u"a");
}

}  // namespace
}  // namespace ulmora
