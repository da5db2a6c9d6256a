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
    settings.run = {1'000'000, 10'080, 1'000, 0, true, true, false};
    ASSERT_TRUE(SaveUserSettings(settings, store));
    EXPECT_EQ(LoadUserSettings(store), settings);
    EXPECT_EQ(std::get<std::uint32_t>(store.values.at("KeyDelay")), 1'000u);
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

TEST(UserSettings, TheSendFormat_ShouldBeStoredAsTextsAndNumbersAndLoadBack) {
    MemoryStore store;
    RunSettings run;
    run.format = {u"/y ", 5'000, u"^{ENTER}", 10'000};
    ASSERT_TRUE(SaveRunSettings(run, store));
    EXPECT_EQ(std::get<Text>(store.values.at("Before")), u"/y ");
    EXPECT_EQ(std::get<std::uint32_t>(store.values.at("BeforePause")), 5'000u);
    EXPECT_EQ(std::get<Text>(store.values.at("After")), u"^{ENTER}");
    EXPECT_EQ(std::get<std::uint32_t>(store.values.at("MaxLength")), 10'000u);
    EXPECT_EQ(LoadRunSettings(store), run);

    // Nothing after the message is a value of its own, not the default Enter.
    run.format = {u"", 0, u"", 0};
    ASSERT_TRUE(SaveRunSettings(run, store));
    EXPECT_EQ(LoadSendFormat(store).After, u"");
}

TEST(UserSettings, AFormatValueMissingOrUnusable_ShouldReadAsItsDefault) {
    MemoryStore store;
    EXPECT_EQ(LoadSendFormat(store), SendFormat{});
    EXPECT_EQ(LoadSendFormat(store).After, u"{ENTER}");
    store.values["Before"] = std::uint32_t{1};            // a number where a text belongs
    store.values["BeforePause"] = std::uint32_t{5'001};
    store.values["After"] = Text(u"a\r\nb");             // no key string holds a line break
    store.values["MaxLength"] = std::uint32_t{10'001};
    EXPECT_EQ(LoadSendFormat(store), SendFormat{});
    store.values["Before"] = Text(kMaxFormatKeys + 1, u'x');
    store.values["After"] = Text(kMaxFormatKeys, u'x');
    EXPECT_EQ(LoadSendFormat(store).Before, u"");
    EXPECT_EQ(LoadSendFormat(store).After, Text(kMaxFormatKeys, u'x'));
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
