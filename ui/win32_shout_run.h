#pragma once
// The run of the sending on the window: the minutes deadline and the steps of a round over several
// windows as timers of the main window, and the hover tip of 自动喊话 kept up to date with the
// settings in force and the lines sent.
#include <windows.h>

#include <functional>
#include <optional>
#include <utility>

#include "app/tray_icon.h"
#include "app/window_setup.h"
#include "delivery/keyboard_sharing.h"
#include "engine/shout_tick.h"
#include "ui/form_model.h"

namespace ulmora::win32 {

class RunOnScreen final : public HoldClock {
public:
    // The timers belong to `window`; `tip` is the hover tip of `check1` (may be null). The model
    // holds the run, the settings the next run takes and the target; `keyboard` sees the person's
    // keys (may be null).
    void Attach(HWND window, HWND check1, HWND tip, FormModel& model, const TypingWatch* keyboard);
    ShoutRun& Run() { return *run_; }

    // The box was ticked: the settings now in force hold for the run, its minutes count from now.
    void Start();
    // The sending stopped, whichever way: no timer of the run is left.
    void Stop();
    // A line of the run went out whole and was counted: the tip shows the count.
    void LinesChanged() { RefreshTip(); }
    // The window's settings, its 方案 or its target were replaced: the tip shows them.
    void SettingsChanged() { RefreshTip(); }
    // Lines were loaded or removed: the tip counts those longer than a message may be.
    void ListChanged() {
        longLines_.reset();
        RefreshTip();
    }
    // The next window of a round, once the input waiting for the window has been handled.
    void ScheduleRoundStep();
    // A line waits for the person at the keyboard to stop typing (or no longer does): the tip says so.
    void WaitingForKeyboard(bool waiting);
    // HoldClock: while a line waits for the keyboard, how long it still waits.
    std::optional<std::int64_t> KeyboardWaitLeftMs() override;
    // What the notification icon shows, and who hears whenever that may have changed.
    TrayStatus Status() const;
    void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

    bool OwnsTimer(WPARAM id) const;
    // WM_TIMER for one of its timers: what the step of the round or the deadline did, if it came.
    std::optional<TickOutcome> OnTimer(WPARAM id, ShoutState& state, const TickPorts& ports);

private:
    void ArmDeadline();
    void RefreshTip();

    ShoutRun fallback_;  // until Attach
    ShoutRun* run_ = &fallback_;
    HWND window_ = nullptr;
    HWND check1_ = nullptr;
    HWND tip_ = nullptr;
    const WindowSetup* setup_ = nullptr;
    const ScanWindow* target_ = nullptr;
    const ShoutState* lines_ = nullptr;
    // The lines longer than the limit they were counted for, until the list changes.
    std::optional<std::pair<std::uint32_t, std::size_t>> longLines_;
    const TypingWatch* keyboard_ = nullptr;
    bool waitingForKeyboard_ = false;
    bool roundStepDue_ = false;  // ScheduleRoundStep's timer runs
    std::function<void()> changed_;
};

}  // namespace ulmora::win32
