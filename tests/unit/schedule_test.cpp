#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/schedule.h"

namespace ulmora {
namespace {

// A reading of the local clock: day 20000 (some day in 2024) plus the time of day.
constexpr std::int64_t kDay0 = 20000 * kDayMs;
constexpr std::int64_t At(int hour, int minute, int second = 0, int ms = 0, int day = 0) {
    return kDay0 + day * kDayMs + ((hour * 60 + minute) * 60 + second) * 1000LL + ms;
}
constexpr int Sec(int hour, int minute, int second = 0) { return (hour * 60 + minute) * 60 + second; }

TEST(ClockTimeTest, ParsesHoursMinutesAndSecondsAndRefusesAnythingElse) {
    struct Case {
        const char16_t* text;
        std::optional<int> seconds;
    };
    const Case cases[] = {
        {u"21:30", Sec(21, 30)},      {u"21:30:15", Sec(21, 30, 15)}, {u"0:00", 0},
        {u"9:05", Sec(9, 5)},         {u"09:05:07", Sec(9, 5, 7)},    {u"23:59:59", Sec(23, 59, 59)},
        {u"24:00", std::nullopt},     {u"23:60", std::nullopt},       {u"23:59:60", std::nullopt},
        {u"21:3", std::nullopt},      {u"21", std::nullopt},          {u"", std::nullopt},
        {u"123:00", std::nullopt},    {u"21:30:", std::nullopt},      {u"21:30:1", std::nullopt},
        {u"21:30:155", std::nullopt}, {u"-1:00", std::nullopt},       {u"21.30", std::nullopt},
        {u":30", std::nullopt},       {u"21:30 ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseClockTime(c.text), c.seconds) << std::string(c.text, c.text + Text(c.text).size());
}

TEST(ClockTimeTest, WritesHoursWithoutAndTheRestWithTwoDigits) {
    EXPECT_EQ(ClockTimeText(Sec(21, 30)), u"21:30:00");
    EXPECT_EQ(ClockTimeText(Sec(9, 5, 7)), u"9:05:07");
    EXPECT_EQ(ClockTimeText(0), u"0:00:00");
    EXPECT_EQ(ParseClockTime(ClockTimeText(Sec(23, 59, 59))), Sec(23, 59, 59));
    EXPECT_EQ(SecondOfDay(At(21, 30, 15, 999)), Sec(21, 30, 15));
    EXPECT_EQ(SecondOfDay(-1000), Sec(23, 59, 59));  // before 1970 the day still starts at midnight
}

// A tick of the box at `now` with this schedule.
struct BeginCase {
    const char* name;
    ShoutSchedule schedule;
    std::int64_t now;
    bool wait;
    bool lineAtOnce;
    std::optional<std::int64_t> due;  // the start while waiting, else the stop
};

TEST(ScheduledRunTest, BeginWaitsForTheNextStartOrOpensTheDaysWindow) {
    const std::optional<int> start = Sec(21, 30), stop = Sec(22, 30);
    const BeginCase cases[] = {
        {"no schedule", {}, At(10, 0), false, false, std::nullopt},
        {"stop only, ahead", {std::nullopt, stop, false}, At(10, 0), false, false, At(22, 30)},
        {"stop only, past", {std::nullopt, stop, false}, At(23, 0), false, false, At(22, 30, 0, 0, 1)},
        {"before the start", {start, std::nullopt, false}, At(21, 29, 59, 999), true, false, At(21, 30)},
        {"at the start", {start, stop, false}, At(21, 30, 0, 400), false, true, At(22, 30)},
        {"after the start", {start, stop, false}, At(21, 30, 1), true, false, At(21, 30, 0, 0, 1)},
        {"after the start, 每天, window open", {start, stop, true}, At(22, 0), false, true, At(22, 30)},
        {"after the stop, 每天", {start, stop, true}, At(22, 30), true, false, At(21, 30, 0, 0, 1)},
        {"after the start, 每天, no stop", {start, std::nullopt, true}, At(22, 0), true, false, At(21, 30, 0, 0, 1)},
        // A window over midnight: 22:00 to 2:00.
        {"past midnight, inside, 每天", {Sec(22, 0), Sec(2, 0), true}, At(1, 0), false, true, At(2, 0)},
        {"past midnight, after the stop, 每天", {Sec(22, 0), Sec(2, 0), true}, At(3, 0), true, false, At(22, 0)},
        {"past midnight, stop the next day", {Sec(22, 0), Sec(2, 0), false}, At(22, 0), false, true,
         At(2, 0, 0, 0, 1)},
        {"a stop before the start", {start, Sec(20, 0), false}, At(21, 30), false, true, At(20, 0, 0, 0, 1)},
        {"start at midnight", {0, std::nullopt, false}, At(23, 59, 59), true, false, At(0, 0, 0, 0, 1)},
    };
    for (const BeginCase& c : cases) {
        ScheduledRun run;
        const ScheduleBegin begun = run.Begin(c.schedule, c.now);
        EXPECT_EQ(begun.wait, c.wait) << c.name;
        EXPECT_EQ(begun.lineAtOnce, c.lineAtOnce) << c.name;
        EXPECT_EQ(run.Waiting(), c.wait) << c.name;
        EXPECT_EQ(run.NextDue(), c.due) << c.name;
    }
}

TEST(ScheduledRunTest, StartsAtTheTimeAndNotBefore) {
    ScheduledRun run;
    run.Begin({Sec(21, 30), Sec(22, 30), false}, At(21, 0));
    EXPECT_EQ(run.TimerMs(At(21, 0), 600'000), 600'000);  // a long wait is capped
    EXPECT_EQ(run.TimerMs(At(21, 29, 59, 500), 600'000), 500);
    EXPECT_EQ(run.Check(At(21, 29, 59, 999)), ScheduleEvent::None);  // a timer that came early
    EXPECT_TRUE(run.Waiting());
    EXPECT_EQ(run.Check(At(21, 30)), ScheduleEvent::Start);
    EXPECT_TRUE(run.Sending());
    EXPECT_EQ(run.NextDue(), At(22, 30));
    EXPECT_EQ(run.Check(At(22, 29, 59, 999)), ScheduleEvent::None);
    EXPECT_EQ(run.Check(At(22, 30)), ScheduleEvent::Stop);
    EXPECT_FALSE(run.NextDue().has_value());
    EXPECT_EQ(run.Check(At(22, 31)), ScheduleEvent::None);
}

TEST(ScheduledRunTest, DailyStopWaitsForTheNextDaysStart) {
    ScheduledRun run;
    run.Begin({Sec(21, 30), Sec(22, 30), true}, At(21, 0));
    ASSERT_EQ(run.Check(At(21, 30)), ScheduleEvent::Start);
    EXPECT_EQ(run.Check(At(22, 30, 0, 5)), ScheduleEvent::StopAndWait);
    EXPECT_TRUE(run.Waiting());
    EXPECT_EQ(run.NextDue(), At(21, 30, 0, 0, 1));
    EXPECT_EQ(run.Check(At(21, 30, 0, 0, 1)), ScheduleEvent::Start);
    EXPECT_EQ(run.NextDue(), At(22, 30, 0, 0, 1));
}

TEST(ScheduledRunTest, AMissedTimeIsDueAtOnceAndAWholeMissedWindowIsPassedOver) {
    struct Case {
        const char* name;
        ShoutSchedule schedule;
        std::int64_t wake;
        ScheduleEvent event;
        bool waiting;
        std::optional<std::int64_t> due;
    };
    const Case cases[] = {
        {"missed start", {Sec(21, 30), Sec(22, 30), false}, At(22, 0), ScheduleEvent::Start, false, At(22, 30)},
        {"missed start, no stop", {Sec(21, 30), std::nullopt, false}, At(3, 0, 0, 0, 1), ScheduleEvent::Start, false,
         std::nullopt},
        {"missed window", {Sec(21, 30), Sec(22, 30), false}, At(23, 0), ScheduleEvent::Stop, false, std::nullopt},
        {"missed window, 每天", {Sec(21, 30), Sec(22, 30), true}, At(23, 0), ScheduleEvent::None, true,
         At(21, 30, 0, 0, 1)},
        {"missed window, 每天, next one open", {Sec(21, 30), Sec(22, 30), true}, At(22, 0, 0, 0, 1),
         ScheduleEvent::Start, false, At(22, 30, 0, 0, 1)},
    };
    for (const Case& c : cases) {
        ScheduledRun run;
        ASSERT_TRUE(run.Begin(c.schedule, At(21, 0)).wait) << c.name;
        EXPECT_EQ(run.Check(c.wake), c.event) << c.name;
        EXPECT_EQ(run.Waiting(), c.waiting) << c.name;
        EXPECT_EQ(run.NextDue(), c.due) << c.name;
    }
}

TEST(ScheduledRunTest, AMissedStopStopsAtOnce) {
    ScheduledRun run;
    run.Begin({Sec(21, 30), Sec(22, 30), false}, At(21, 30));
    EXPECT_EQ(run.Check(At(8, 0, 0, 0, 1)), ScheduleEvent::Stop);

    ScheduledRun daily;
    daily.Begin({Sec(21, 30), Sec(22, 30), true}, At(21, 30));
    EXPECT_EQ(daily.Check(At(8, 0, 0, 0, 1)), ScheduleEvent::StopAndWait);
    EXPECT_EQ(daily.NextDue(), At(21, 30, 0, 0, 1));
    // Asleep for days, woken inside a later window: the stop, then that window's start at once.
    ScheduledRun asleep;
    asleep.Begin({Sec(21, 30), Sec(22, 30), true}, At(21, 30));
    EXPECT_EQ(asleep.Check(At(22, 0, 0, 0, 3)), ScheduleEvent::StopAndWait);
    EXPECT_EQ(asleep.Check(At(22, 0, 0, 0, 3)), ScheduleEvent::Start);
    EXPECT_EQ(asleep.NextDue(), At(22, 30, 0, 0, 3));
}

TEST(ScheduledRunTest, AClockSetBackBringsTheDueTimeNearer) {
    // Armed after today's start: tomorrow 21:30. The clock is then set back a day, to 20:00.
    ScheduledRun run;
    run.Begin({Sec(21, 30), std::nullopt, false}, At(22, 0));
    ASSERT_EQ(run.NextDue(), At(21, 30, 0, 0, 1));
    EXPECT_EQ(run.Check(At(20, 0)), ScheduleEvent::None);
    EXPECT_EQ(run.NextDue(), At(21, 30));
    // Set back by an hour before the start: the start keeps its time of day.
    EXPECT_EQ(run.Check(At(19, 0)), ScheduleEvent::None);
    EXPECT_EQ(run.NextDue(), At(21, 30));

    // While sending, the stop keeps its time of day on the clock as it now reads.
    ScheduledRun sending;
    sending.Begin({std::nullopt, Sec(22, 30), false}, At(22, 0, 0, 0, 1));
    ASSERT_EQ(sending.NextDue(), At(22, 30, 0, 0, 1));
    EXPECT_EQ(sending.Check(At(22, 0)), ScheduleEvent::None);
    EXPECT_EQ(sending.NextDue(), At(22, 30));
    // Set back into 每天's open window while waiting: the sending starts.
    ScheduledRun daily;
    daily.Begin({Sec(21, 30), Sec(22, 30), true}, At(23, 0));
    EXPECT_EQ(daily.Check(At(22, 0)), ScheduleEvent::Start);
}

TEST(ScheduledRunTest, EndStopsLookingAtTheClock) {
    ScheduledRun run;
    run.Begin({Sec(21, 30), std::nullopt, false}, At(21, 0));
    run.End();
    EXPECT_FALSE(run.Waiting());
    EXPECT_EQ(run.Check(At(21, 30)), ScheduleEvent::None);
    EXPECT_FALSE(run.TimerMs(At(21, 0), 600'000).has_value());
}

}  // namespace
}  // namespace ulmora
