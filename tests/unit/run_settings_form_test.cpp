#include "ui/run_settings_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ulmora {
namespace {

std::vector<RunSettingsField> Typed(const char16_t* lines, const char16_t* minutes, const char16_t* delay,
                                    bool allWindows = false, bool noRepeat = false, const char16_t* wait = u"3",
                                    bool returnFocus = true, const char16_t* hold = u"0") {
    return {{lines}, {minutes}, {delay}, {hold}, {wait}, {u"", allWindows}, {u"", noRepeat}, {u"", returnFocus}};
}

TEST(RunSettingsForm, StoredSettings_ShouldShowAsDigitsAndTicks_AndReadBackEqual) {
    const RunSettings widest{1'000'000, 10'080, 1'000, 60, true, false, false, false, 200};
    const std::vector<RunSettingsField> fields = RunSettingsFields(widest);
    EXPECT_EQ(fields, Typed(u"1000000", u"10080", u"1000", true, false, u"60", false, u"200"));
    EXPECT_EQ(ReadRunSettingsFields(fields).settings, widest);

    // Nothing stored: the wait shows 3 and the give-back is ticked.
    const std::vector<RunSettingsField> plain = RunSettingsFields(RunSettings{});
    EXPECT_EQ(plain, Typed(u"0", u"0", u"0"));
    EXPECT_EQ(ReadRunSettingsFields(plain).settings, RunSettings{});
}

TEST(RunSettingsForm, ReadTypedSettingNumber_TakesWhatAChineseUserTypes_AndRefusesTheRest) {
    struct Case {
        TextView text;
        std::optional<std::uint32_t> expected;
    };
    // The limit passed below is 1000 and is itself allowed, so 1000 reads and 1001 does not.
    // Blanks are dropped at the ends, the full-width one included, but refused between digits.
    const Case cases[] = {
        {u"30", 30u},          {u" 30 ", 30u},         {u"\u300030\t", 30u},  {u"３０", 30u},
        {u" １０００ ", 1000u}, {u"0", 0u},              {u"007", 7u},          {u"1001", {}},
        {u"", {}},             {u"   ", {}},           {u"abc", {}},          {u"-1", {}},
        {u"+5", {}},           {u"－１", {}},          {u"1.5", {}},          {u"1e3", {}},
        {u"1 000", {}},        {u"3０ms", {}},         {u"99999999999999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadTypedSettingNumber(c.text, 1000), c.expected) << std::string(c.text.begin(), c.text.end());
}

TEST(RunSettingsForm, TheFirstBadNumber_ShouldBeNamedWithItsRange_AndNothingRead) {
    struct Case {
        std::vector<RunSettingsField> fields;
        std::size_t badField;
        Text problem;
    };
    const Case cases[] = {
        {Typed(u"1000001", u"0", u"0"), 0, u"请输入 0 到 1000000 之间的整数。"},
        {Typed(u"10", u"abc", u"1001"), 1, u"请输入 0 到 10080 之间的整数。"},
        {Typed(u"10", u"30", u"1001", true, true), 2, u"请输入 0 到 1000 之间的整数。"},
        {Typed(u"10", u"30", u"", true, true), 2, u"请输入 0 到 1000 之间的整数。"},
        {Typed(u"10", u"30", u"30", true, true, u"3", true, u"201"), 3, u"请输入 0 到 200 之间的整数。"},
        {Typed(u"10", u"30", u"30", true, true, u"61", true, u"201"), 3, u"请输入 0 到 200 之间的整数。"},
        {Typed(u"10", u"30", u"30", true, true, u"61"), 4, u"请输入 0 到 60 之间的整数。"},
        {Typed(u"10", u"30", u"30", false, false, u"-1"), 4, u"请输入 0 到 60 之间的整数。"},
    };
    for (const Case& c : cases) {
        const RunSettingsEntry entry = ReadRunSettingsFields(c.fields);
        EXPECT_FALSE(entry.settings.has_value());
        EXPECT_EQ(entry.badField, c.badField);
        EXPECT_EQ(entry.problem, c.problem);
    }
}

TEST(RunSettingsForm, GoodFields_ShouldGiveEverySetting) {
    const RunSettingsEntry entry =
        ReadRunSettingsFields(Typed(u" 10", u"３０", u"30 ", false, true, u"０", false, u"２０"));
    ASSERT_TRUE(entry.settings.has_value());
    EXPECT_EQ(*entry.settings, (RunSettings{10, 30, 30, 0, false, true, false, false, 20}));
}

TEST(RunSettingsForm, TitleContains_ShouldHaveNoFieldHere_AndKeepItsValueThroughTheDialog) {
    const RunSettings current{.KeyDelay = 30, .TitleContains = true};
    const std::vector<RunSettingsField> fields = RunSettingsFields(current);
    EXPECT_EQ(fields, Typed(u"0", u"0", u"30")) << "it is set in the 目标窗口 dialog";
    // The fields come out the same whether TitleContains is set or not, so the true expected here
    // can come only from the second argument.
    EXPECT_EQ(ReadRunSettingsFields(fields, current).settings, current);
}

}  // namespace
}  // namespace ulmora
