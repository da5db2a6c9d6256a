#include "engine/user_settings.h"

#include <gtest/gtest.h>

#include <variant>

#include "tests/unit/settings_fakes.h"

namespace ulmora {
namespace {

using MemoryStore = testing::MemorySettingsStore;

TEST(UserSettings, AnEmptyStore_ShouldGiveThePlainRun) {
    MemoryStore store;
    EXPECT_EQ(LoadUserSettings(store), UserSettings{});
}

TEST(UserSettings, SavedSettings_ShouldLoadBackEqual) {
    MemoryStore store;
    UserSettings settings;
    settings.delivery = Delivery::Paste;
    // The values are positional. Lines and minutes stand on their upper limits; one more of either
    // is rejected in the next test. The wait of 0 and the last false differ from their defaults, 3
    // and true, so a setting lost on the way would show.
    settings.run = {1'000'000, 10'080, 1'000, 0, true, true, false};
    ASSERT_TRUE(SaveUserSettings(settings, store));
    EXPECT_EQ(LoadUserSettings(store), settings);
    EXPECT_EQ(std::get<std::uint32_t>(store.values.at("KeyDelay")), 1'000u);
    // The delivery is stored by name, not as a number.
    EXPECT_EQ(std::get<Text>(store.values.at("Delivery")), u"Paste");
}

TEST(UserSettings, ValuesOutOfRangeOrOfAnotherKind_ShouldReadAsTheirDefault) {
    MemoryStore store;
    store.values["StopAfterLines"] = std::uint32_t{1'000'001};
    store.values["StopAfterMinutes"] = std::uint32_t{10'081};
    store.values["KeyDelay"] = Text(u"30");  // a string where a number belongs
    store.values["KeyHold"] = std::uint32_t{201};
    store.values["WaitWhileTyping"] = std::uint32_t{61};
    store.values["AllWindows"] = std::uint32_t{2};
    store.values["NoRepeat"] = std::uint32_t{1};
    store.values["ReturnFocus"] = Text(u"0");
    const RunSettings run = LoadRunSettings(store);
    EXPECT_EQ(run, (RunSettings{0, 0, 0, 3, false, true, true}));
}

TEST(UserSettings, TheLongestMessage_ShouldLoadInRangeAndBeWrittenOnlyWhenSet) {
    const std::pair<std::uint32_t, std::uint32_t> reads[] = {{20, 20}, {10'000, 10'000}, {10'001, 0}};
    for (const auto& [stored, read] : reads) {
        MemoryStore store;
        store.values["MaxLength"] = stored;
        EXPECT_EQ(LoadRunSettings(store).format.MaxLength, read) << stored;
    }
    MemoryStore store;
    ASSERT_TRUE(SaveRunSettings(RunSettings{}, store));
    EXPECT_EQ(store.values.count("MaxLength"), 0u) << "a setup without a limit is written as before";
    RunSettings limited;
    limited.format.MaxLength = 300;
    ASSERT_TRUE(SaveRunSettings(limited, store));
    EXPECT_EQ(LoadRunSettings(store), limited);
}

TEST(UserSettings, AFailedWrite_ShouldBeReported) {
    MemoryStore store;
    store.refuseWrites = true;
    EXPECT_FALSE(SaveRunSettings(RunSettings{}, store));
    EXPECT_FALSE(SaveUserSettings(UserSettings{}, store));
}

TEST(UserSettings, ParseSettingNumber_AcceptsOnlyWholeNumbersInRange) {
    struct Case {
        TextView text;
        std::uint32_t max;
        std::optional<std::uint32_t> expected;
    };
    // The limit itself is accepted and leading zeros are harmless, while signs, spaces, fractions
    // and full-width digits are refused. The twenty nines do not fit into 64 bits, so a sum that
    // wrapped around could pass for a small number.
    const Case cases[] = {
        {u"0", 1000, 0u},       {u"1000", 1000, 1000u}, {u"007", 1000, 7u},
        {u"1001", 1000, {}},    {u"", 1000, {}},        {u"-1", 1000, {}},
        {u"1.5", 1000, {}},     {u" 5", 1000, {}},      {u"99999999999999999999", 1'000'000, {}},
        {u"１０", 1000, {}},    {u"10080", 10'080, 10'080u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseSettingNumber(c.text, c.max), c.expected) << std::string(c.text.begin(), c.text.end());
}

}  // namespace
}  // namespace ulmora
