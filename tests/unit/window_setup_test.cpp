// A window's own settings against the stored defaults: a new window starts with the defaults, a
// change in its menu or dialogs holds in it and becomes the default for windows started later, a
// 方案 opened in it changes it alone, a value that could not be stored holds all the same, and
// nothing stored after a window started reaches it.
#include "app/window_setup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/unit/settings_fakes.h"

namespace ulmora {
namespace {

using testing::MemorySettingsStore;

UserSettings Stored() {
    UserSettings s;
    s.delivery = Delivery::SimulateKeys;
    s.run = {20, 0, 30, 3, false, false, true, false};
    return s;
}

TEST(WindowSetup, ANewWindow_ShouldStartWithTheStoredDefaults) {
    MemorySettingsStore store;
    EXPECT_EQ(WindowSetup(store).Settings(), UserSettings{});
    ASSERT_TRUE(SaveUserSettings(Stored(), store));
    const WindowSetup window(store);
    EXPECT_EQ(window.Settings(), Stored());
    EXPECT_EQ(window.SchemePath(), std::nullopt);
}

// Each change as the window's menu or dialog makes it, and the settings it leaves in the window.
struct Change {
    const char* name;
    std::function<bool(WindowSetup&)> make;
    UserSettings expected;
};

std::vector<Change> Changes() {
    UserSettings delivery = Stored();
    delivery.delivery = Delivery::Background;
    UserSettings run = Stored();
    run.run = {0, 30, 0, 0, true, true, false, false};
    UserSettings contains = Stored();
    contains.run.TitleContains = true;
    UserSettings format = Stored();
    format.run.format = {u"{ENTER}", 200, u"^{ENTER}", 30};
    return {
        {"delivery menu", [](WindowSetup& w) { return w.ChooseDelivery(Delivery::Background); }, delivery},
        // The 运行设置 dialog has no field for TitleContains: whatever it returns there is not taken.
        {"运行设置",
         [](WindowSetup& w) { return w.ChooseRunSettings({0, 30, 0, 0, true, true, false, true}); }, run},
        {"目标窗口", [](WindowSetup& w) { return w.ChooseTitleContains(true); }, contains},
        {"发送格式", [](WindowSetup& w) { return w.ChooseSendFormat({u"{ENTER}", 200, u"^{ENTER}", 30}); }, format},
    };
}

TEST(WindowSetup, AChangeInTheWindow_ShouldHoldThereAndBeTheDefaultForWindowsStartedLater) {
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.name);
        MemorySettingsStore store;
        ASSERT_TRUE(SaveUserSettings(Stored(), store));
        WindowSetup a(store);
        const WindowSetup b(store);  // another Ulmora, already running
        EXPECT_TRUE(change.make(a));
        EXPECT_EQ(a.Settings(), change.expected);
        EXPECT_EQ(b.Settings(), Stored());
        EXPECT_EQ(WindowSetup(store).Settings(), change.expected);
    }
}

TEST(WindowSetup, AChangeThatCannotBeStored_ShouldHoldInTheWindowAndBeSaidSo) {
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.name);
        MemorySettingsStore store;
        ASSERT_TRUE(SaveUserSettings(Stored(), store));
        WindowSetup window(store);
        store.refuseWrites = true;
        EXPECT_FALSE(change.make(window));
        EXPECT_EQ(window.Settings(), change.expected);
        store.refuseWrites = false;
        EXPECT_EQ(WindowSetup(store).Settings(), Stored());
    }
}

TEST(WindowSetup, EachDialog_ShouldStoreOnlyItsOwnValuesAndOnlyWhenTheyChanged) {
    MemorySettingsStore store;
    ASSERT_TRUE(SaveUserSettings(Stored(), store));
    WindowSetup window(store);
    store.writes = 0;
    EXPECT_TRUE(window.ChooseRunSettings(Stored().run));
    EXPECT_TRUE(window.ChooseTitleContains(false));
    EXPECT_TRUE(window.ChooseSendFormat(SendFormat{}));
    EXPECT_EQ(store.writes, 0);

    // A value stored by hand meanwhile: 运行设置 leaves it alone, 目标窗口 leaves the others alone.
    store.values["TitleContains"] = std::uint32_t{1};
    store.values["KeyDelay"] = std::uint32_t{500};
    RunSettings chosen = Stored().run;
    chosen.StopAfterLines = 5;
    EXPECT_TRUE(window.ChooseRunSettings(chosen));
    EXPECT_EQ(store.writes, 8);
    EXPECT_EQ(std::get<std::uint32_t>(store.values.at("TitleContains")), 1u);
    EXPECT_EQ(std::get<std::uint32_t>(store.values.at("KeyDelay")), 30u);
    store.values["KeyDelay"] = std::uint32_t{500};
    EXPECT_TRUE(window.ChooseTitleContains(true));
    EXPECT_EQ(store.writes, 9);
    EXPECT_EQ(std::get<std::uint32_t>(store.values.at("KeyDelay")), 500u);
    EXPECT_EQ(window.Run().KeyDelay, 30u);
}

TEST(WindowSetup, ASchemeOpened_ShouldChangeTheWindowAloneAndNameItsFile) {
    MemorySettingsStore store;
    ASSERT_TRUE(SaveUserSettings(Stored(), store));
    WindowSetup window(store);
    UserSettings scheme;
    scheme.delivery = Delivery::Paste;
    scheme.run = {0, 0, 0, 0, false, true, false, true};
    store.writes = 0;
    window.TakeScheme(scheme);
    window.CameFrom(u"D:\\喊话\\乙.ulmora");
    EXPECT_EQ(window.Settings(), scheme);
    EXPECT_EQ(window.SchemePath(), Text(u"D:\\喊话\\乙.ulmora"));
    EXPECT_EQ(store.writes, 0);
    EXPECT_EQ(WindowSetup(store).Settings(), Stored());

    // A change made afterwards in the window starts from the 方案's settings.
    EXPECT_TRUE(window.ChooseDelivery(Delivery::TypeCharacters));
    EXPECT_EQ(window.Run(), scheme.run);
    window.CameFrom(u"D:\\喊话\\丙.ulmora");
    EXPECT_EQ(window.SchemePath(), Text(u"D:\\喊话\\丙.ulmora"));
}

TEST(WindowSetup, SchemeTipLine_ShouldNameTheFileAlone) {
    const std::pair<Text, Text> cases[] = {
        {u"D:\\喊话\\甲.ulmora", u"方案：甲.ulmora"},
        {u"\\\\服务器\\共享\\晚上 8 点.ulmora", u"方案：晚上 8 点.ulmora"},
        {u"C:/方案/a.b.ulmora", u"方案：a.b.ulmora"},
        {u"甲.ulmora", u"方案：甲.ulmora"},
    };
    for (const auto& [path, line] : cases) EXPECT_EQ(SchemeTipLine(path), line);
}

}  // namespace
}  // namespace ulmora
