#pragma once
// The times of day at which the sending starts and stops by itself, and whether they come back
// every day (每天). The clock is the local wall clock, read through LocalClock: its reading jumps when
// the user sets the clock, when summer time begins or ends and after the computer slept, so every
// due time is looked at again against a fresh reading rather than counted down.
#include <cstdint>
#include <optional>

#include "engine/text.h"

namespace ulmora {

inline constexpr std::int64_t kDayMs = 86'400'000;

// The local wall clock as milliseconds counted from 1970-01-01 0:00 local time (not UTC): the day
// is the reading divided by kDayMs, the time of day what is left.
class LocalClock {
public:
    virtual ~LocalClock() = default;
    virtual std::int64_t LocalNowMs() const = 0;
};

// A time of day, "H:MM" or "H:MM:SS" from 0:00 to 23:59:59 (the hour with one or two digits, the
// minutes and seconds with two): its seconds after midnight. Nothing for any other text.
std::optional<int> ParseClockTime(TextView text);
// "21:30:00", "9:05:00": how a 方案 and the notices write a time of day.
Text ClockTimeText(int secondOfDay);
// The time of day of a clock reading, in whole seconds.
int SecondOfDay(std::int64_t localMs);
// The day of a clock reading, counted from 1970-01-01.
std::int64_t DayOf(std::int64_t localMs);

// The schedule a window sends by. A box of the 定时 dialog that is not ticked is no time here.
struct ShoutSchedule {
    std::optional<int> StartAt;  // seconds after midnight
    std::optional<int> StopAt;
    bool Daily = false;

    friend bool operator==(const ShoutSchedule&, const ShoutSchedule&) = default;
};

// The first moment at or after `now` (taken to its whole second) whose time of day is `second`.
std::int64_t NextAtOrAfter(int second, std::int64_t now);
// The first moment strictly after `after` whose time of day is `second`.
std::int64_t NextAfter(int second, std::int64_t after);

// What a look at the clock found due.
enum class ScheduleEvent : std::uint8_t {
    None,
    Start,        // the start time came (or was missed): the sending starts now, its first line at once
    Stop,         // the stop time came (or was missed): the sending ends and the box is unticked
    StopAndWait,  // the stop time came with 每天 and a start time: the sending ends, the box stays
                  // ticked and the run waits for the next start
};

// How a tick of the box begins.
struct ScheduleBegin {
    bool wait = false;        // nothing goes until the start time
    bool lineAtOnce = false;  // the start time is now, or 每天's window is open: the first line goes now
};

// The schedule of one tick of 自动喊话, from the tick to the untick.
class ScheduledRun {
public:
    // The box was ticked at `now`. Without a start time the sending starts at once, as without a
    // schedule. A start time already past today means tomorrow, except with 每天 and a stop time
    // still ahead: then the day's window is open and the sending starts now. The stop time is the
    // first one after the start.
    ScheduleBegin Begin(const ShoutSchedule& schedule, std::int64_t now);
    // The box was unticked, or the sending could not start.
    void End() { phase_ = Phase::Off; }
    // The schedule was changed while the box is ticked: a wait is begun again with it (as Begin), a
    // sending keeps going and stops at the new stop time, if any, the first one after now.
    ScheduleBegin Change(const ShoutSchedule& schedule, std::int64_t now);

    bool Active() const { return phase_ != Phase::Off; }
    bool Waiting() const { return phase_ == Phase::Waiting; }
    bool Sending() const { return phase_ == Phase::Sending; }
    const ShoutSchedule& Schedule() const { return schedule_; }
    // When the sending starts (Waiting) or stops (Sending, with a stop time), on the local clock.
    std::optional<std::int64_t> NextDue() const;

    // A look at the clock: when the timer came, the clock was set or the computer woke. A start or a
    // stop whose time has come, or has passed meanwhile, is due now; a start whose stop has passed
    // as well is missed whole (with 每天 the wait goes on to the next start, otherwise the run
    // stops). A clock set back brings a due time nearer when its time of day comes sooner.
    ScheduleEvent Check(std::int64_t now);

    // Milliseconds from now until NextDue, at most `cap` (a timer longer than that is set again when
    // it comes, so that a clock that drifts is read again); nothing when nothing is due.
    std::optional<std::int64_t> TimerMs(std::int64_t now, std::int64_t cap) const;

private:
    enum class Phase : std::uint8_t { Off, Waiting, Sending };
    // Where a look at the schedule from `now` stands: waiting for startDue_, or the window open.
    ScheduleBegin Look(std::int64_t now);

    ShoutSchedule schedule_;
    Phase phase_ = Phase::Off;
    std::int64_t startDue_ = 0;
    std::optional<std::int64_t> stopDue_;
};

}  // namespace ulmora
