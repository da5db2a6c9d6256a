// 最近的方案: newest first, each path once (as Windows compares paths), at most eight, removal, the
// menu's labels with long paths shortened in the middle, and a damaged stored list read as far as
// it can be.
#include "app/recent_schemes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ulmora {
namespace {

// The registry's value in memory; it can be told to refuse writes.
class MemoryRecentStore final : public RecentSchemeStore {
public:
    std::optional<Text> value;
    bool refuseWrites = false;
    int writes = 0;

    std::optional<Text> ReadRecent() override { return value; }
    bool WriteRecent(const Text& stored) override {
        ++writes;
        if (refuseWrites) return false;
        value = stored;
        return true;
    }
};

Text Path(int n) { return u"D:\\喊话\\方案" + Text(1, static_cast<char16_t>(u'0' + n)) + u".ulmora"; }

TEST(RecentSchemes, Added_ShouldBeNewestFirstEachOnceAndAtMostEight) {
    MemoryRecentStore store;
    RecentSchemes recent(store);
    EXPECT_TRUE(recent.List().empty());
    for (int n = 1; n <= 9; ++n) ASSERT_TRUE(recent.Add(Path(n)));
    EXPECT_EQ(recent.List(),
              (std::vector<Text>{Path(9), Path(8), Path(7), Path(6), Path(5), Path(4), Path(3), Path(2)}));

    // Opened again, with other capitals and slashes: on top once, in its newest spelling.
    ASSERT_TRUE(recent.Add(u"d:/喊话/方案5.ULMORA"));
    EXPECT_EQ(recent.List(), (std::vector<Text>{u"d:/喊话/方案5.ULMORA", Path(9), Path(8), Path(7), Path(6), Path(4),
                                                Path(3), Path(2)}));

    // What one Ulmora adds, another reads: the list is the store's, not the object's.
    RecentSchemes other(store);
    ASSERT_TRUE(other.Add(Path(1)));
    EXPECT_EQ(recent.List().front(), Path(1));
    EXPECT_EQ(recent.List().size(), 8u);
}

TEST(RecentSchemes, Removed_ShouldLeaveTheOthersInOrder) {
    MemoryRecentStore store;
    RecentSchemes recent(store);
    for (int n = 1; n <= 3; ++n) ASSERT_TRUE(recent.Add(Path(n)));
    EXPECT_TRUE(recent.Remove(u"D:\\喊话\\方案2.ULMORA"));
    EXPECT_EQ(recent.List(), (std::vector<Text>{Path(3), Path(1)}));
    // Not on the list: nothing to write.
    const int writes = store.writes;
    EXPECT_TRUE(recent.Remove(Path(7)));
    EXPECT_EQ(store.writes, writes);
}

TEST(RecentSchemes, AListThatCannotBeStored_ShouldSaySoAndKeepTheOldList) {
    MemoryRecentStore store;
    RecentSchemes recent(store);
    ASSERT_TRUE(recent.Add(Path(1)));
    store.refuseWrites = true;
    EXPECT_FALSE(recent.Add(Path(2)));
    EXPECT_FALSE(recent.Remove(Path(1)));
    EXPECT_EQ(recent.List(), std::vector<Text>{Path(1)});
}

TEST(RecentSchemes, ADamagedStoredList_ShouldGiveWhatCanBeRead) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        Text stored;
        std::vector<Text> expected;
    };
    const Text a = u"C:\\甲.ulmora", b = u"C:\\乙.ulmora";
    const Case cases[] = {
        {"as written", StoredRecent(std::vector<Text>{a, b}), {a, b}},
        {"empty", u"", {}},
        {"only NULs", u"\0\0\0"s, {}},
        {"the last NUL lost", u"C:\\甲.ulmora\0C:\\乙.ulmora"s, {a, b}},
        {"empty entries between", u"\0C:\\甲.ulmora\0\0\0C:\\乙.ulmora\0\0"s, {a, b}},
        {"binary bytes read as text", u"\x0102\x0001\x7F03\0C:\\甲.ulmora\0"s, {a}},
        {"a line break inside", u"C:\\甲\r\n.ulmora\0C:\\乙.ulmora\0"s, {b}},
        {"repeats in other capitals", u"C:\\甲.ulmora\0c:\\甲.ULMORA\0C:\\乙.ulmora\0"s, {a, b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecentFromStored(c.stored), c.expected);
    }
    // More than eight: the first eight.
    std::vector<Text> many;
    for (int n = 0; n < 10; ++n) many.push_back(Path(n));
    EXPECT_EQ(RecentFromStored(StoredRecent(many)), std::vector<Text>(many.begin(), many.begin() + 8));

    // Written back whole after an Add.
    MemoryRecentStore store;
    store.value = u"\0C:\\甲.ulmora\0\x0001\0"s;
    RecentSchemes recent(store);
    ASSERT_TRUE(recent.Add(b));
    EXPECT_EQ(store.value, StoredRecent(std::vector<Text>{b, a}));
}

TEST(RecentSchemes, SameSchemePath_ShouldCompareAsWindowsDoes) {
    struct Case {
        Text a, b;
        bool same;
    };
    const Case cases[] = {
        {u"C:\\方案\\甲.ulmora", u"c:\\方案\\甲.ULMORA", true},
        {u"C:\\方案\\甲.ulmora", u"C:/方案/甲.ulmora", true},
        {u"C:\\ÄÖÜ\\Ёлка\\Σ.ulmora", u"c:\\äöü\\ёлка\\σ.ulmora", true},
        {u"C:\\ŁĄKA\\ŽŹ.ulmora", u"C:\\łąka\\žź.ulmora", true},
        {u"C:\\ＡＢ.ulmora", u"C:\\ａｂ.ulmora", true},
        {u"C:\\方案\\甲.ulmora", u"C:\\方案\\乙.ulmora", false},
        {u"C:\\方案\\甲.ulmora", u"C:\\方案\\甲.ulmora ", false},
        {u"C:\\a.ulmora", u"C:\\ａ.ulmora", false},  // a full-width letter is another letter
        {u"C:\\ß.ulmora", u"C:\\SS.ulmora", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameSchemePath(c.a, c.b), c.same);
        EXPECT_EQ(SameSchemePath(c.b, c.a), c.same);
    }
}

// Characters as the user counts them: a surrogate pair is one.
std::size_t Characters(const Text& text) {
    std::size_t n = 0;
    for (char16_t c : text) n += c >= 0xDC00 && c <= 0xDFFF ? 0 : 1;
    return n;
}

TEST(RecentSchemes, ALongPath_ShouldBeShortenedInTheMiddleToSixtyCharacters) {
    struct Case {
        Text path, shown;
    };
    const Text sixty = u"C:\\" + Text(48, u'a') + u"\\甲.ulmora";
    const Text chinese = u"D:\\游戏\\喊话方案\\每天晚上八点在世界频道喊话\\公会招人\\二零二四年新版本\\备份\\第二套方案\\最新的一份\\甲.ulmora";
    const Text longName = u"D:\\喊话\\" + Text(70, u'名') + u".ulmora";
    const Case cases[] = {
        {u"D:\\喊话\\甲.ulmora", u"D:\\喊话\\甲.ulmora"},
        {sixty, sixty},
        {sixty + u"x", u"C:\\" + Text(46, u'a') + u"…\\甲.ulmorax"},
        // The file name whole, as much of the start as fits.
        {chinese, u"D:\\游戏\\喊话方案\\每天晚上八点在世界频道喊话\\公会招人\\二零二四年新版本\\备份\\第二套方案\\最新…\\甲.ulmora"},
        // A file name too long to keep whole: both ends.
        {longName, u"D:\\喊话\\" + Text(24, u'名') + u"…" + Text(22, u'名') + u".ulmora"},
    };
    for (const Case& c : cases) {
        const Text shown = ShortenedSchemePath(c.path);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(Characters(shown), std::min<std::size_t>(Characters(c.path), kRecentPathShown));
    }
    // A pair is never cut in two, at either end.
    auto faces = [](int n) {
        Text t;
        for (int i = 0; i < n; ++i) t += u"😀";
        return t;
    };
    const Text pairs = u"D:\\" + faces(40) + Text(10, u'y') + faces(40) + u".ulmora";
    EXPECT_EQ(ShortenedSchemePath(pairs), u"D:\\" + faces(27) + u"…" + faces(22) + u".ulmora");
}

TEST(RecentSchemes, MenuLabels_ShouldBeNumberedAndShowAnAmpersandAsItself) {
    EXPECT_EQ(RecentMenuLabel(0, u"D:\\喊话\\甲.ulmora"), u"&1 D:\\喊话\\甲.ulmora");
    EXPECT_EQ(RecentMenuLabel(7, u"D:\\A&B\\甲&乙.ulmora"), u"&8 D:\\A&&B\\甲&&乙.ulmora");
    const Text longPath = u"D:\\" + Text(80, u'a') + u"\\甲.ulmora";
    EXPECT_EQ(RecentMenuLabel(2, longPath), u"&3 " + ShortenedSchemePath(longPath));
}

}  // namespace
}  // namespace ulmora
