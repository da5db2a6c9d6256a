#include "ui/win32_shout_run.h"

#include <algorithm>
#include <optional>

#include "app/window_ids.h"
#include "ui/run_summary.h"
#include "ui/win32_hover_tip.h"

namespace ulmora::win32 {
namespace {

using ids::kDeadlineTimer;
using ids::kRoundStepTimer;

}  // namespace

void RunOnScreen::Attach(HWND window, HWND check1, HWND tip, FormModel& model, const TypingWatch* keyboard) {
    window_ = window;
    keyboard_ = keyboard;
    check1_ = check1;
    tip_ = tip;
    setup_ = &model.Setup();
    target_ = &model.Target();
    lines_ = &model.State();
    run_ = &model.Run();
    RefreshTip();
}

void RunOnScreen::Start() {
    KillTimer(window_, kRoundStepTimer);
    roundStepDue_ = false;
    run_->Start(setup_ ? setup_->Run() : RunSettings{});
    ArmDeadline();
    RefreshTip();
}

void RunOnScreen::WaitingForKeyboard(bool waiting) {
    waitingForKeyboard_ = waiting;
    RefreshTip();
}

std::optional<std::int64_t> RunOnScreen::KeyboardWaitLeftMs() {
    // The sending has just said whether the line waits for the keyboard or for its turn.
    if (!waitingForKeyboard_ || !keyboard_) return std::nullopt;
    return keyboard_->WaitLeftMs(run_->Settings().WaitWhileTyping, static_cast<std::int64_t>(GetTickCount64()));
}

void RunOnScreen::Stop() {
    run_->Stop();
    waitingForKeyboard_ = false;
    KillTimer(window_, kDeadlineTimer);
    KillTimer(window_, kRoundStepTimer);
    roundStepDue_ = false;
    RefreshTip();
}

void RunOnScreen::ScheduleRoundStep() {
    // A timer message comes only when no input waits, so a click or the stop key comes first. Should
    // the timer not start, the step runs now rather than leaving the round hanging. A step already
    // due is not put off: setting the timer again would restart it, and ticks as short as its time
    // would put the step off for good.
    if (roundStepDue_) return;
    roundStepDue_ = true;
    if (!SetTimer(window_, kRoundStepTimer, USER_TIMER_MINIMUM, nullptr)) PostMessageW(window_, WM_TIMER, kRoundStepTimer, 0);
}

bool RunOnScreen::OwnsTimer(WPARAM id) const { return id == kDeadlineTimer || id == kRoundStepTimer; }

std::optional<TickOutcome> RunOnScreen::OnTimer(WPARAM id, ShoutState& state, const TickPorts& ports) {
    KillTimer(window_, id);  // each is set for one time
    if (id == kRoundStepTimer) roundStepDue_ = false;
    if (!run_->Running()) return std::nullopt;
    if (id == kRoundStepTimer) return RoundStep(state, *run_, ports);
    std::optional<TickOutcome> outcome = RunDeadline_Timer(state, *run_, ports);
    if (!outcome) ArmDeadline();
    return outcome;
}

void RunOnScreen::ArmDeadline() {
    const std::optional<std::int64_t> left = run_->TimeLeft();
    if (!left) return;
    // A week, the longest, fits a timer; USER_TIMER_MINIMUM is the shortest it takes.
    const auto ms = static_cast<UINT>(std::clamp<std::int64_t>(*left, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
    // Without the timer the next tick still ends the run, a little late.
    SetTimer(window_, kDeadlineTimer, ms, nullptr);
}

TrayStatus RunOnScreen::Status() const {
    const RunSettings& inForce = run_->Running() ? run_->Settings() : (setup_ ? setup_->Run() : RunSettings{});
    return {run_->Running(), run_->LinesSent(),
            TargetTipLine(target_ ? target_->TargetTitle : std::nullopt, inForce.TitleContains)};
}

void RunOnScreen::RefreshTip() {
    Check1Tip tip;
    if (target_) tip.target = target_->TargetTitle;
    if (setup_) {
        tip.scheme = setup_->SchemePath();
        tip.inForce = setup_->Settings();
    }
    if (run_->Running()) {
        tip.inForce.run = run_->Settings();  // the run's own, taken when the box was ticked
        tip.linesSent = run_->LinesSent();
        tip.waitingForKeyboard = waitingForKeyboard_;
    }
    if (const std::uint32_t longest = tip.inForce.run.format.MaxLength; longest > 0 && lines_) {
        // Counted again only when the list or the limit changed: the tip is refreshed on every line sent.
        if (!longLines_ || longLines_->first != longest) longLines_.emplace(longest, LinesLongerThan(*lines_, longest));
        tip.longLines = longLines_->second;
    }
    SetHoverTipText(tip_, window_, check1_, Check1TipText(tip));
    if (changed_) changed_();
}

}  // namespace ulmora::win32
