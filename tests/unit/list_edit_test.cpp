// Removing lines: what is left in ShoutLines and in List1 once it drops the items said to be
// removed, and which line the next sequential tick sends; clearing all asks first; with nothing left
// no mode types anything.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/list_edit.h"
#include "engine/shout_tick.h"
#include "tests/unit/tick_fakes.h"

namespace ulmora {
namespace {

using Lines = std::vector<Text>;

// The digits are ASCII, so widening them one by one gives valid UTF-16.
Text Num(int n) {
    const std::string s = std::to_string(n);
    return Text(s.begin(), s.end());
}

Lines StateLines(const ShoutState& state) {
    Lines lines;
    for (int i = 1; i <= state.LineCount; ++i) lines.push_back(state.Line(i));
    return lines;
}

// Lines "1".."n", all of them in List1 as well.
ShoutState Numbered(int n, int sendPosition) {
    ShoutState state;
    for (int i = 1; i <= n; ++i) state.AppendLine(Num(i));
    // SendPosition is the number of the line sent last, with 0 for none, so the next sequential
    // tick sends the line after it.
    state.SendPosition = static_cast<std::int16_t>(sendPosition);
    state.ContentLoaded = true;
    return state;
}

// What the next tick in this mode types: one line, or nothing.
Lines NextTick(ShoutState& state, int mode) {
    ScanWindow target;
    target.TargetTitle = u"Chat";
    FakeForeground platform;
    platform.randomValues = {0.5f};
    ShoutRun plain;
    Timer1_Timer(state, target, ModeOfOption(mode), plain, platform.Ports());
    Lines typed;
    for (const std::string& line : platform.Lines()) typed.push_back(Text(line.begin(), line.end()));
    return typed;
}

class FakeListPlatform : public ListEditPlatform {
public:
    Lines list1;
    bool answer = true;
    std::vector<Text> questions;
    Text questionTitle;

    explicit FakeListPlatform(const ShoutState& state) : list1(StateLines(state)) {}
    // The commands, with List1 showing what they say they removed.
    void Delete(ShoutState& state, const std::vector<int>& selectedItems) {
        const std::vector<int> items = DeleteSelectedLines(state, selectedItems);
        for (auto it = items.rbegin(); it != items.rend(); ++it) list1.erase(list1.begin() + *it);
    }
    void Clear(ShoutState& state) {
        if (ClearAllLines(state, *this)) list1.clear();
    }
    bool AskYesNo(const Text& question, const Text& title) override {
        questions.push_back(question);
        questionTitle = title;
        return answer;
    }
    Text AppTitle() override { return u"Ulmora"; }
};

TEST(ListEdit, DeletingLinesKeepsTheListTheStateAndTheSequentialOrderInStep) {
    struct Case {
        const char* name;
        int lineCount;
        int lastSent;
        std::vector<int> selectedItems;  // List1 items, counting from 0
        Lines left;
        int sendPosition;
        Lines nextTick;  // empty: the tick that ends a round
    };
    const Case cases[] = {
        {"a line after the one sent last", 5, 2, {2}, {u"1", u"2", u"4", u"5"}, 2, {u"4"}},
        {"the line sent last", 5, 2, {1}, {u"1", u"3", u"4", u"5"}, 1, {u"3"}},
        {"the line sent last and the one before", 5, 2, {0, 1}, {u"3", u"4", u"5"}, 0, {u"3"}},
        {"the next line and the one after it", 5, 2, {2, 3}, {u"1", u"2", u"5"}, 2, {u"5"}},
        {"every line after the one sent last", 5, 2, {4, 2, 3}, {u"1", u"2"}, 0, {u"1"}},
        {"the only line after the one sent last", 5, 4, {4}, {u"1", u"2", u"3", u"4"}, 0, {u"1"}},
        {"a line before the last, which was sent", 5, 5, {0}, {u"2", u"3", u"4", u"5"}, 4, {}},
        {"nothing sent yet", 5, 0, {0}, {u"2", u"3", u"4", u"5"}, 0, {u"2"}},
        {"items out of range and repeats", 5, 0, {-1, 5, 99, 2, 2}, {u"1", u"2", u"4", u"5"}, 0, {u"1"}},
        {"no selection", 3, 1, {}, {u"1", u"2", u"3"}, 1, {u"2"}},
        {"every line", 3, 2, {0, 1, 2}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShoutState state = Numbered(c.lineCount, c.lastSent);
        FakeListPlatform platform(state);
        platform.Delete(state, c.selectedItems);

        EXPECT_EQ(StateLines(state), c.left);
        EXPECT_EQ(platform.list1, c.left);
        EXPECT_EQ(state.ShoutLines.size(), c.left.empty() ? 0u : c.left.size() + 1);
        EXPECT_EQ(state.SendPosition, c.sendPosition);
        EXPECT_TRUE(state.ContentLoaded);
        EXPECT_EQ(NextTick(state, 1), c.nextTick);
        EXPECT_TRUE(platform.questions.empty());
    }
}

TEST(ListEdit, ClearingAllAsksWithTheCountAndOnlyYesClears) {
    ShoutState state = Numbered(3, 2);
    FakeListPlatform platform(state);
    platform.answer = false;
    platform.Clear(state);
    EXPECT_EQ(StateLines(state), (Lines{u"1", u"2", u"3"}));
    EXPECT_EQ(platform.list1, StateLines(state));
    EXPECT_EQ(state.SendPosition, 2);

    platform.answer = true;
    platform.Clear(state);
    EXPECT_EQ(platform.questions, (std::vector<Text>{u"确定要清空全部 3 行内容吗？", u"确定要清空全部 3 行内容吗？"}));
    EXPECT_EQ(platform.questionTitle, u"Ulmora");
    EXPECT_EQ(state.LineCount, 0);
    EXPECT_TRUE(state.ShoutLines.empty());
    EXPECT_TRUE(platform.list1.empty());
    EXPECT_EQ(state.SendPosition, 0);
    EXPECT_TRUE(state.ContentLoaded);

    // Nothing left: no question at all.
    platform.Clear(state);
    EXPECT_EQ(platform.questions.size(), 2u);
}

TEST(ListEdit, WithNoLineLeftNoModeTypesAndALaterLoadStartsAtLineOne) {
    for (bool clear : {true, false}) {
        SCOPED_TRACE(clear ? "cleared" : "every line deleted");
        ShoutState state = Numbered(2, 1);
        FakeListPlatform platform(state);
        if (clear) {
            platform.Clear(state);
        } else {
            platform.Delete(state, {0, 1});
        }
        for (int mode : {1, 2, 3}) EXPECT_TRUE(NextTick(state, mode).empty()) << "mode " << mode;
        EXPECT_EQ(state.SendPosition, 0);

        state.AppendLine(u"new");
        EXPECT_EQ(NextTick(state, 1), Lines{u"new"});
    }
}

TEST(ListEdit, RandomAndSingleLineUseWhatIsLeft) {
    ShoutState state = Numbered(4, 0);
    FakeListPlatform platform(state);
    platform.Delete(state, {0, 2});
    EXPECT_EQ(NextTick(state, 3), Lines{u"2"});
    // r = 0.5 of two lines is the second.
    EXPECT_EQ(NextTick(state, 2), Lines{u"4"});
}

}  // namespace
}  // namespace ulmora
