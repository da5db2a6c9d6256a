#include "ui/win32_schedule.h"

#include <algorithm>
#include <utility>

#include "app/window_ids.h"

namespace ulmora::win32 {
namespace {

using ids::kScheduleTimer;

// The longest a timer waits before the clock is read again: the timer counts the system's ticks,
// which drift from a wall clock that is being corrected, and a change of the clock that no message
// announces is seen within this time.
constexpr std::int64_t kLookAgainMs = 10 * 60'000;

// FILETIME counts 100 ns from 1601-01-01; LocalClock counts milliseconds from 1970-01-01.
constexpr std::int64_t kFileTime1970 = 116'444'736'000'000'000;

}  // namespace

std::int64_t Win32LocalClock::LocalNowMs() const {
    SYSTEMTIME local{};
    GetLocalTime(&local);
    FILETIME asFileTime{};
    // The local reading taken as it is, without a time zone: the days and times of the wall clock.
    SystemTimeToFileTime(&local, &asFileTime);
    const std::int64_t ticks =
        (static_cast<std::int64_t>(asFileTime.dwHighDateTime) << 32) | static_cast<std::int64_t>(asFileTime.dwLowDateTime);
    return (ticks - kFileTime1970) / 10'000;
}

void ScheduleOnScreen::Attach(const ScheduleParts& parts) {
    parts_ = parts;
    parts_.model->SetLocalClock(&clock_);
}

void ScheduleOnScreen::Changed() {
    const bool waiting = parts_.model->RunNow() == RunState::WaitingForStart;
    const bool began = waiting && !waiting_;
    waiting_ = waiting;
    if (began && !looking_ && parts_.notice) {
        if (const std::optional<std::int64_t> start = parts_.model->Scheduled().NextDue())
            parts_.notice(WaitingNotice(SecondOfDay(*start)));
    }
    if (!parts_.model->Scheduled().Active()) firstLine_ = false;
    Arm();
}

void ScheduleOnScreen::FirstLineSoon() {
    firstLine_ = true;
    Arm();
}

bool ScheduleOnScreen::OwnsTimer(WPARAM id) const { return id == kScheduleTimer; }

void ScheduleOnScreen::OnTimer() {
    KillTimer(parts_.window, kScheduleTimer);
    // The line goes only while that run is still on: the box may have been unticked meanwhile.
    if (std::exchange(firstLine_, false) && parts_.model->Run().Running() && parts_.tick) parts_.tick();
    Look();
}

void ScheduleOnScreen::Look() {
    FormModel& model = *parts_.model;
    looking_ = true;
    const ScheduleEvent event = model.CheckSchedule();
    looking_ = false;
    if (event == ScheduleEvent::Stop || event == ScheduleEvent::StopAndWait) {
        if (parts_.stopNow) parts_.stopNow();
        const std::optional<std::int64_t> next = model.Scheduled().NextDue();
        if (event == ScheduleEvent::StopAndWait && next && parts_.notice)
            parts_.notice(NextStartNotice(*next, clock_.LocalNowMs()));
    }
    waiting_ = model.RunNow() == RunState::WaitingForStart;
    Arm();
}

void ScheduleOnScreen::Arm() {
    std::optional<std::int64_t> ms = parts_.model->Scheduled().TimerMs(clock_.LocalNowMs(), kLookAgainMs);
    if (firstLine_) ms = 0;
    if (!ms) {
        KillTimer(parts_.window, kScheduleTimer);
        return;
    }
    // Should the system give no timer, the next change of the clock, wake or tick of the box looks
    // again; the box stays as it is.
    SetTimer(parts_.window, kScheduleTimer, static_cast<UINT>(std::max<std::int64_t>(*ms, USER_TIMER_MINIMUM)), nullptr);
}

void ScheduleOnScreen::Shutdown() { KillTimer(parts_.window, kScheduleTimer); }

}  // namespace ulmora::win32
