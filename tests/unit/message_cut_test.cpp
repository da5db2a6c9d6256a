#include "delivery/message_cut.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "delivery/key_string.h"
#include "tests/unit/foreground_fakes.h"

namespace ulmora {
namespace {

using Texts = std::vector<Text>;

// What a list of key strings types one after another: their actions in order, each group numbered
// by its place in the whole, so that two groups in a row stay two groups.
std::vector<KeyAction> TypedBy(const Texts& keys) {
    std::vector<KeyAction> all;
    std::uint32_t groups = 0;
    for (const Text& k : keys) {
        std::map<std::uint32_t, std::uint32_t> renumbered;
        for (KeyAction a : KeyActionsFor(k)) {
            if (a.group != 0) {
                auto [at, added] = renumbered.emplace(a.group, groups + 1);
                if (added) ++groups;
                a.group = at->second;
            }
            all.push_back(a);
        }
    }
    return all;
}

std::string Shown(const Texts& texts) {
    std::string out;
    for (const Text& t : texts) out += "[" + testing::Ascii(t) + "]";
    return out;
}

TEST(MessageCut, ALongLine_ShouldBecomeMessagesCutWhereTheTableSays) {
    struct Case {
        const char* name;
        std::uint32_t most;
        Text line;
        Texts messages;
    };
    const Case cases[] = {
        {"no limit", 0, u"abcdefgh", {u"abcdefgh"}},
        {"a line that fits stays as it is", 5, u"abcde", {u"abcde"}},
        {"an empty line", 5, u"", {u""}},
        {"Chinese without punctuation, at the limit", 4, u"一二三四五六七八九", {u"一二三四", u"五六七八", u"九"}},
        {"punctuation in the last third", 6, u"一二三四，五六七八", {u"一二三四，", u"五六七八"}},
        {"punctuation as the last character that fits", 4, u"一二三。四", {u"一二三。", u"四"}},
        {"punctuation before the last third", 6, u"一，二三四五六七", {u"一，二三四五", u"六七"}},
        {"the last space of Latin text", 12, u"hi there, my friend", {u"hi there, ", u"my friend"}},
        {"an emoji as the last character", 3, u"ab😀c", {u"ab😀", u"c"}},
        {"an emoji just past the limit", 3, u"abc😀", {u"abc", u"😀"}},
        {"named keys count nothing", 3, u"a{TAB}b{TAB}cd", {u"a{TAB}b{TAB}c", u"d"}},
        {"a repeated character counts each time", 4, u"{- 3}ab", {u"{- 3}a", u"b"}},
        {"characters in braces count and stay whole", 3, u"a{+}b{~}c", {u"a{+}b", u"{~}c"}},
        {"Shift types a character, Ctrl does not", 2, u"+ab^c+c", {u"+ab^c", u"+c"}},
        {"a group goes whole into the next message", 4, u"ab+(cde)f", {u"ab", u"+(cde)f"}},
        {"a group longer than a message goes alone", 2, u"a+(bcd)e", {u"a", u"+(bcd)", u"e"}},
        {"~ inside a line starts the count again", 5, u"abcd~efghij", {u"abcd~efghi", u"j"}},
        {"{ENTER} inside a line starts the count again", 5, u"abc{ENTER}defgh", {u"abc{ENTER}defgh"}},
        {"an Enter with Shift is a new line in the box, not its end", 3, u"ab+~cd", {u"ab+~c", u"d"}},
        {"a line typed literally: its parts keep it literal", 3, u"a+b(c{", {u"a{+}b", u"{(}c{{}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Texts got = CutIntoMessages(c.line, c.most);
        EXPECT_EQ(got, c.messages) << Shown(got);
        // Nothing lost, doubled or reordered.
        EXPECT_EQ(TypedBy(got), TypedBy({c.line}));
    }
}

TEST(MessageCut, AnyLine_ShouldTypeTheSameInMessagesNoneLongerThanTheLimit) {
    // Pieces of key strings, none typing more than 2 characters, put together at random.
    const std::vector<Text> pieces = {u"a",    u"中", u"😀",    u" ",    u"，", u"。", u"{TAB}", u"~",
                                      u"+a",   u"^b", u"+(xy)", u"{+}", u"{a 2}", u"{ENTER}", u"%{F4}", u"."};
    std::mt19937 random(20270105);
    for (int round = 0; round < 2000; ++round) {
        Text line;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i) line += pieces[random() % pieces.size()];
        const std::uint32_t most = 2 + random() % 12;
        SCOPED_TRACE(testing::Ascii(line) + " at " + std::to_string(most));
        const Texts got = CutIntoMessages(line, most);
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(TypedBy(got), TypedBy({line}));
        if (LongestStretch(line) <= most) EXPECT_EQ(got, Texts{line});
        for (const Text& message : got) {
            EXPECT_LE(LongestStretch(message), most) << Shown(got);
            EXPECT_TRUE(ParseKeyString(message).has_value()) << Shown(got);
        }
    }
}

TEST(MessageCut, LongestStretch_CountsAsTheBoxCounts) {
    const std::pair<Text, std::size_t> cases[] = {
        {u"", 0},           {u"一二三", 3},        {u"😀😀", 2},        {u"ab~cde", 3},
        {u"{a 5}{TAB}", 5}, {u"^a^b^c", 0},         {u"(ab~c)d", 2}, {u"+(ab~c)d", 4},    {u"abc{ENTER}", 3},
        {u"100%", 4},  // rejected by the syntax, typed literally
    };
    for (const auto& [line, longest] : cases) EXPECT_EQ(LongestStretch(line), longest) << testing::Ascii(line);
}

TEST(KeyPlace, EachAction_ShouldKnowItsPlaceWithItsModifiersAndItsGroup) {
    std::vector<KeyPlace> places;
    const Text keys = u"a+b^(cd){TAB 2}~😀";
    ASSERT_TRUE(ParseKeyString(keys, places).has_value());
    EXPECT_EQ(places, (std::vector<KeyPlace>{{0, 1}, {1, 3}, {3, 8}, {3, 8}, {8, 15}, {15, 16}, {16, 18}}));
}

}  // namespace
}  // namespace ulmora
