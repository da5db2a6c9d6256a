#pragma once
// The schedule on the window: the local clock, one timer for the next start or stop (and for the
// first line of a start), a fresh look at the clock when it was set or the computer woke, the
// notice of a wait beside 自动喊话, and what the 定时 dialog keeps while the window lives.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "engine/schedule.h"
#include "ui/form_model.h"
#include "ui/schedule_form.h"

namespace ulmora::win32 {

// GetLocalTime, as LocalClock counts it.
class Win32LocalClock final : public LocalClock {
public:
    std::int64_t LocalNowMs() const override;
};

struct ScheduleParts {
    HWND window = nullptr;
    FormModel* model = nullptr;
    std::function<void()> tick;                     // one tick of Timer1: the first line of a start
    std::function<void()> stopNow;                  // the run ends at the stop time (RunStopTime)
    std::function<void(const Text&)> notice;        // the notice beside 自动喊话
};

class ScheduleOnScreen {
public:
    // Gives the model the local clock.
    void Attach(const ScheduleParts& parts);
    // The model's FormChange::Schedule: the timer is set for what is due next; a wait that a tick
    // of the box began says when it starts.
    void Changed();
    // The sending started at its start time (FormEffects::FirstLineNow): the first line goes as
    // soon as the window's messages have been handled.
    void FirstLineSoon();
    // WM_TIMECHANGE, and the computer woke: what is due is looked at again, a missed start starts
    // now and a missed stop stops now.
    void ClockMayHaveChanged() { Look(); }

    bool OwnsTimer(WPARAM id) const;
    void OnTimer();
    // The window closes.
    void Shutdown();

    // The boxes of the 定时 dialog as it closed last.
    ScheduleFields& Kept() { return kept_; }

private:
    void Look();
    void Arm();

    ScheduleParts parts_;
    Win32LocalClock clock_;
    ScheduleFields kept_;
    bool waiting_ = false;    // the model waited for a start when last looked at
    bool looking_ = false;    // inside Look: its own notices
    bool firstLine_ = false;  // FirstLineSoon's line is due
};

}  // namespace ulmora::win32
