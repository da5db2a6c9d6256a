#include <gtest/gtest.h>

#include "ui/schedule_form.h"

namespace ulmora {
namespace {

constexpr int k2130 = 21 * 3600 + 30 * 60;

TEST(ScheduleFormTest, TickedBoxesMustHoldATimeAndUntickedOnesAreNotRead) {
    struct Case {
        const char* name;
        ScheduleFields fields;
        std::optional<ShoutSchedule> schedule;
        ScheduleField bad;
    };
    const Case cases[] = {
        {"nothing ticked, any text", {false, u"abc", false, u"25:00", true}, ShoutSchedule{std::nullopt, std::nullopt, true},
         ScheduleField::Start},
        {"start", {true, u"21:30", false, u"", false}, ShoutSchedule{k2130, std::nullopt, false}, ScheduleField::Start},
        {"typed by an input method", {true, u"　２１：３０ ", true, u"0:00:05", false}, ShoutSchedule{k2130, 5, false},
         ScheduleField::Start},
        {"bad start", {true, u"21:60", true, u"22:00", false}, std::nullopt, ScheduleField::Start},
        {"empty start", {true, u"", false, u"", false}, std::nullopt, ScheduleField::Start},
        {"bad stop", {true, u"21:30", true, u"24:00", false}, std::nullopt, ScheduleField::Stop},
    };
    for (const Case& c : cases) {
        const ScheduleEntry entry = ReadScheduleFields(c.fields);
        EXPECT_EQ(entry.schedule, c.schedule) << c.name;
        if (!c.schedule) {
            EXPECT_EQ(entry.badField, c.bad) << c.name;
        }
    }
}

TEST(ScheduleFormTest, TheFieldsShowTheScheduleAndKeepTheTextOfAnUntickedBox) {
    const ScheduleFields kept{false, u"8:00", false, u"9:15", false};
    EXPECT_EQ(ScheduleFieldsOf({k2130, std::nullopt, true}, kept), (ScheduleFields{true, u"21:30:00", false, u"9:15", true}));
    EXPECT_EQ(ScheduleFieldsOf({}, kept), kept);
}

TEST(ScheduleFormTest, NoticesNameTheTimeAndTheDay) {
    EXPECT_EQ(WaitingNotice(k2130), u"将在 21:30:00 开始喊话。");
    const std::int64_t stop = 20000 * kDayMs + 22 * 3600'000LL + 30 * 60'000;
    EXPECT_EQ(NextStartNotice(stop - 3600'000 + kDayMs, stop), u"明天 21:30:00 再开始喊话。");
    EXPECT_EQ(NextStartNotice(stop + 3600'000, stop), u"今天 23:30:00 再开始喊话。");  // a window over midnight
}

}  // namespace
}  // namespace ulmora
