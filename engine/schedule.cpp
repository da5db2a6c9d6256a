/*
 * Converts between clock text and seconds of the day, finds when a time of day next comes on the
 * local clock, and moves a run between Off, Waiting and Sending. Look decides from one reading
 * whether the run waits or sends; Begin uses it, and so does Check when a reading no longer fits
 * the stored due time. Due times are kept as absolute readings, so each Check compares them with a
 * fresh one and still works after the clock jumps.
 */
#include "engine/schedule.h"

#include <algorithm>

namespace ulmora {
namespace {

// Rounds down where plain division rounds toward zero, so readings before 1970 land in the right
// day: -1 divided by kDayMs gives -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Two digits from `at`, below `limit`.
std::optional<int> TwoDigits(TextView text, std::size_t at, int limit) {
    // The length is tested first, so neither digit is read past the end of the text.
    if (at + 2 > text.size() || !IsDigit(text[at]) || !IsDigit(text[at + 1])) return std::nullopt;
    const int value = (text[at] - u'0') * 10 + (text[at + 1] - u'0');
    if (value >= limit) return std::nullopt;
    return value;
}

Text TwoDigitText(int value) { return Text{static_cast<char16_t>(u'0' + value / 10), static_cast<char16_t>(u'0' + value % 10)}; }

}  // namespace

// For "9:05" the hour loop stops at 1, the minutes give 5, and `at` becomes 4, the end of the
// text: 9 * 3600 + 5 * 60 = 32700. A third hour digit fails because a colon must stand there.
std::optional<int> ParseClockTime(TextView text) {
    std::size_t at = 0;
    int hour = 0;
    while (at < text.size() && at < 2 && IsDigit(text[at])) hour = hour * 10 + (text[at++] - u'0');
    if (at == 0 || hour > 23 || at >= text.size() || text[at] != u':') return std::nullopt;
    const std::optional<int> minute = TwoDigits(text, at + 1, 60);
    if (!minute) return std::nullopt;
    at += 3;
    int second = 0;
    if (at < text.size()) {
        if (text[at] != u':') return std::nullopt;
        const std::optional<int> seconds = TwoDigits(text, at + 1, 60);
        // The seconds must end the text, so "9:05:00x" is rejected.
        if (!seconds || at + 3 != text.size()) return std::nullopt;
        second = *seconds;
    }
    return hour * 3600 + *minute * 60 + second;
}

Text ClockTimeText(int secondOfDay) {
    return NumberText(secondOfDay / 3600) + u":" + TwoDigitText(secondOfDay / 60 % 60) + u":" +
           TwoDigitText(secondOfDay % 60);
}

int SecondOfDay(std::int64_t localMs) {
    return static_cast<int>((localMs - FloorDiv(localMs, kDayMs) * kDayMs) / 1000);
}

std::int64_t DayOf(std::int64_t localMs) { return FloorDiv(localMs, kDayMs); }

std::int64_t NextAtOrAfter(int second, std::int64_t now) {
    // Dropping the milliseconds lets a reading of 21:30:00.400 still match 21:30:00. The result
    // may therefore lie up to 999 ms before `now`, which is why Look tests start <= now.
    const std::int64_t wholeSecond = FloorDiv(now, 1000) * 1000;
    std::int64_t at = FloorDiv(wholeSecond, kDayMs) * kDayMs + static_cast<std::int64_t>(second) * 1000;
    if (at < wholeSecond) at += kDayMs;
    return at;
}

std::int64_t NextAfter(int second, std::int64_t after) {
    // A moment equal to `after` is passed over, so a stop time equal to the start time comes a
    // full day later.
    std::int64_t at = FloorDiv(after, kDayMs) * kDayMs + static_cast<std::int64_t>(second) * 1000;
    while (at <= after) at += kDayMs;
    return at;
}

ScheduleBegin ScheduledRun::Begin(const ShoutSchedule& schedule, std::int64_t now) {
    schedule_ = schedule;
    return Look(now);
}

ScheduleBegin ScheduledRun::Change(const ShoutSchedule& schedule, std::int64_t now) {
    if (phase_ == Phase::Waiting) return Begin(schedule, now);
    // A sending under way ignores a new start time until its stop; with the run off, nothing
    // changes.
    if (phase_ == Phase::Sending) {
        schedule_ = schedule;
        stopDue_.reset();
        if (schedule_.StopAt) stopDue_ = NextAfter(*schedule_.StopAt, now);
    }
    return {};
}

ScheduleBegin ScheduledRun::Look(std::int64_t now) {
    stopDue_.reset();
    if (!schedule_.StartAt) {
        phase_ = Phase::Sending;
        if (schedule_.StopAt) stopDue_ = NextAfter(*schedule_.StopAt, now);
        return {false, false};
    }
    const std::int64_t start = NextAtOrAfter(*schedule_.StartAt, now);
    if (start <= now) {  // this very second
        phase_ = Phase::Sending;
        if (schedule_.StopAt) stopDue_ = NextAfter(*schedule_.StopAt, start);
        return {false, true};
    }
    if (schedule_.Daily && schedule_.StopAt) {
        // The window that began at the last start is still open.
        const std::int64_t stopAfterLast = NextAfter(*schedule_.StopAt, start - kDayMs);
        // With start 22:00, stop 2:00 and a reading of 1:00, `start` is today's 22:00, the last
        // start was yesterday's, and its stop is today's 2:00: still ahead, so sending begins. At
        // 3:00 the run waits.
        if (now < stopAfterLast) {
            phase_ = Phase::Sending;
            stopDue_ = stopAfterLast;
            return {false, true};
        }
    }
    phase_ = Phase::Waiting;
    startDue_ = start;
    return {true, false};
}

std::optional<std::int64_t> ScheduledRun::NextDue() const {
    // startDue_ keeps its old value after the wait, so the phase decides which due time counts.
    if (phase_ == Phase::Waiting) return startDue_;
    if (phase_ == Phase::Sending) return stopDue_;
    return std::nullopt;
}

ScheduleEvent ScheduledRun::Check(std::int64_t now) {
    switch (phase_) {
        case Phase::Off:
            return ScheduleEvent::None;
        case Phase::Waiting: {
            // Reached when the timer comes early or the clock was set back. Looking again can
            // bring the start nearer: due tomorrow at 9:00, a clock put back to 8:00 today makes
            // it today's 9:00.
            if (now < startDue_) return Look(now).wait ? ScheduleEvent::None : ScheduleEvent::Start;
            std::optional<std::int64_t> stop;
            if (schedule_.StopAt) stop = NextAfter(*schedule_.StopAt, startDue_);
            if (stop && now >= *stop) {
                // Asleep (or the clock moved) over the whole window.
                if (schedule_.Daily) return Look(now).wait ? ScheduleEvent::None : ScheduleEvent::Start;
                phase_ = Phase::Off;
                return ScheduleEvent::Stop;
            }
            phase_ = Phase::Sending;
            stopDue_ = stop;
            return ScheduleEvent::Start;
        }
        case Phase::Sending:
            // stopDue_ is only ever filled from StopAt, so past this test StopAt has a value.
            if (!stopDue_) return ScheduleEvent::None;
            if (now < *stopDue_) {
                stopDue_ = std::min(*stopDue_, NextAfter(*schedule_.StopAt, now));
                return ScheduleEvent::None;
            }
            if (schedule_.Daily && schedule_.StartAt) {
                // Look may already have switched the phase to Sending, but the caller must hear of
                // the stop first. Waiting with a start due now makes TimerMs give 0 and leaves the
                // start to the next Check.
                if (!Look(now).wait) {
                    // The next window is open already (the computer slept through a whole day):
                    // the next look starts it.
                    phase_ = Phase::Waiting;
                    startDue_ = now;
                    stopDue_.reset();
                }
                return ScheduleEvent::StopAndWait;
            }
            phase_ = Phase::Off;
            return ScheduleEvent::Stop;
    }
    return ScheduleEvent::None;
}

std::optional<std::int64_t> ScheduledRun::TimerMs(std::int64_t now, std::int64_t cap) const {
    const std::optional<std::int64_t> due = NextDue();
    if (!due) return std::nullopt;
    // An overdue moment gives 0 rather than a negative wait. With three hours left and a cap of
    // 60000, the result is 60000.
    return std::clamp<std::int64_t>(*due - now, 0, cap);
}

}  // namespace ulmora
