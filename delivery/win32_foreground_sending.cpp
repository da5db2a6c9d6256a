#include "delivery/win32_foreground_sending.h"

#include <algorithm>
#include <utility>

#include "delivery/click_guard.h"
#include "delivery/win32_click_guard.h"
#include "targeting/win32_windows.h"

namespace ulmora::win32 {
namespace {

// One name for every Ulmora of the user's session (Local\ is the session's own namespace).
const wchar_t kTurnName[] = L"Local\\Ulmora.TypingTurn";
// How often a line waiting for another Ulmora's turn to end looks again.
constexpr UINT kTurnPollMs = 50;
// The longest a give-back waits for the target to read the line's keys, its answer included: with
// the tries at bringing the window forward, it comes back within half a second whatever the
// target does.
constexpr ULONGLONG kReadWaitMs = 330;
constexpr UINT kAnswerWaitMs = 150;
// How often a line being read is looked at.
constexpr std::chrono::milliseconds kIntakeLookEvery{1};

}  // namespace

ForegroundSending::~ForegroundSending() {
    if (turn_ != nullptr) CloseHandle(turn_);  // a turn still held ends with the handle
}

void ForegroundSending::Attach(HWND window, LineWakeup& wakeup, LineTyping::Ended ended, Choice choice,
                               Waits waits) {
    window_ = window;
    wakeup_ = &wakeup;
    ended_ = std::move(ended);
    typing_.Attach(wakeup, [this](bool whole) {
        if (whole) {
            KeysOut(false);
            return;
        }
        intake_.Cancel();
        LineOver(false);
    });
    choice_ = std::move(choice);
    waits_ = std::move(waits);
    watch_.Start();
}

void ForegroundSending::Shutdown() {
    intake_.Cancel();
    typing_.Shutdown();
    watch_.Shutdown();
}

void ForegroundSending::LineOver(bool whole) {
    delivery_.LineTypingEnded();  // the front goes back before the round goes on
    if (ended_) ended_(whole);
}

void ForegroundSending::KeysOut(bool typedAtOnce) {
    lineTaken_ = false;
    if (intake_.state() == Intake::Typing) intake_.KeysOut();
    if (intake_.Going() && wakeup_ != nullptr && wakeup_->WakeAfter(kIntakeLookEvery)) return;
    intake_.Cancel();  // not watched, or no timer to look again: it counts as its keys went out
    if (typedAtOnce)
        delivery_.LineTypingEnded();
    else
        LineOver(true);
}

void ForegroundSending::StepIntake() {
    if (intake_.state() != Intake::Reading) return;
    switch (intake_.Step()) {
        case Intake::Reading:
            if (wakeup_ != nullptr && wakeup_->WakeAfter(kIntakeLookEvery)) return;
            intake_.Cancel();
            LineOver(true);
            return;
        case Intake::Taken: {
            lineTaken_ = true;
            const HWND held = std::exchange(heldBack_, nullptr);
            LineOver(true);
            // The turn began with the front held by this target: the window it was held from.
            if (held != nullptr && !giveBack_ && ReturnFocusWanted() && IsWindow(held))
                GiveFrontBack(reinterpret_cast<WindowId>(held), reinterpret_cast<WindowId>(GetForegroundWindow()));
            return;
        }
        case Intake::NotTaken:
            // Keys of it may still wait in the target's queue: the front stays there, and the
            // window hears that the line did not go in.
            frontHeld_ = true;
            delivery_.LineTypingEnded();
            if (notTaken_)
                notTaken_();
            else if (ended_)
                ended_(false);
            return;
        default:
            return;
    }
}

LineOutcome ForegroundSending::Lines::SendLine(const LineTarget& target, const Text& keys) {
    if (owner_.giveBack_) {
        // The front is on its way back from the last line: this one goes once it is there.
        owner_.giveBack_->lineWaits = true;
        return LineOutcome::Waiting;
    }
    const LineOutcome outcome = owner_.delivery_.SendLine(target, keys);
    if (outcome == LineOutcome::Waiting)
        owner_.ArmWait();
    else
        owner_.ShowWaiting(false);
    if (outcome != LineOutcome::Sent)
        owner_.intake_.Cancel();
    else if (!owner_.typing_.Active())
        owner_.KeysOut(true);  // typed at once: it goes on while the target reads it
    return outcome;
}

void ForegroundSending::ArmWait() {
    const LineWait why = delivery_.Waiting();
    const std::int64_t keyboardMs = why == LineWait::Keyboard ? KeyboardWaitMs() : 0;
    const std::int64_t frontMs =
        why == LineWait::Front && forward_ ? static_cast<std::int64_t>(forward_->DueMs() - GetTickCount64()) : 0;
    const auto delay = static_cast<UINT>(
        why == LineWait::Keyboard ? std::clamp<std::int64_t>(keyboardMs, USER_TIMER_MINIMUM, 60'000)
        : why == LineWait::Front  ? std::clamp<std::int64_t>(frontMs, USER_TIMER_MINIMUM, 1'000)
        : why == LineWait::Clipboard ? USER_TIMER_MINIMUM
                                  : kTurnPollMs);
    ShowWaiting(why == LineWait::Keyboard);
    // Without the timer the next tick of Timer1 asks for the line again.
    SetWait(delay);
}

bool ForegroundSending::SetWait(UINT milliseconds) {
    if (wakeup_ == nullptr || !wakeup_->WakeAfter(std::chrono::milliseconds(milliseconds))) return false;
    waitDue_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    return true;
}

void ForegroundSending::OnWake() {
    if (waitDue_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= *waitDue_ || !wakeup_->WakeAfter(std::chrono::ceil<std::chrono::microseconds>(*waitDue_ - now))) {
            waitDue_.reset();
            OnWaitTimer();
        }
    }
    typing_.OnWake();
    StepIntake();
}

void ForegroundSending::OnWaitTimer() {
    if (giveBack_) {
        StepGiveBack();
        if (giveBack_ && !SetWait(USER_TIMER_MINIMUM)) EndGiveBack();  // no timer: nothing hangs on it
        return;
    }
    CancelWait();
    // A timer message that was already on its way when the sending stopped: no line waits any
    // more, and nothing is looked at again.
    if (delivery_.Waiting() == LineWait::None) return;
    if (delivery_.Waiting() == LineWait::Clipboard) {
        // The line asks for the clipboard again, and hears whether it was let go in time.
        if (waits_.mayGoOn) waits_.mayGoOn();
        return;
    }
    if (delivery_.Waiting() == LineWait::Front) {
        if (forward_ && forward_->Step() == BringingForward::State::Going) {
            ArmWait();
            return;
        }
        // In front, or it did not come: the line is sent again and hears which.
        ShowWaiting(false);
        if (waits_.mayGoOn) waits_.mayGoOn();
        return;
    }
    if (!delivery_.MayGoOn()) {
        ArmWait();
        return;
    }
    ShowWaiting(false);
    if (waits_.mayGoOn) waits_.mayGoOn();
}

void ForegroundSending::ShowWaiting(bool waiting) {
    if (waiting == showingWait_) return;
    showingWait_ = waiting;
    if (waits_.waitingForKeyboard) waits_.waitingForKeyboard(waiting);
}

void ForegroundSending::Stop() {
    forward_.reset();
    coming_ = false;
    typing_.Stop();
    intake_.Cancel();
    delivery_.Stop();
    heldBack_ = nullptr;
    if (giveBack_) {
        giveBack_->lineWaits = false;  // the give-back under way ends on its own, nothing after it
    } else {
        CancelWait();
    }
    ShowWaiting(false);
}

bool ForegroundSending::FindTopLevelWindow(const Text& title) { return win32::FindTopLevelWindow(title); }

std::vector<WindowId> ForegroundSending::VisibleWindowsTitled(const Text& title) {
    return win32::VisibleWindowsTitled(title);
}

bool ForegroundSending::TargetAboveProgram(std::optional<WindowId> window, const Text& title) {
    return level_.Above(window, title);
}

bool ForegroundSending::MayActivate() const {
    return !LineGoing() && !giveBack_ && !ButtonHeldInProgram(ReadPointerState());
}

bool ForegroundSending::Activate(std::optional<BringingForward> fresh) {
    coming_ = false;
    if (forward_ && forward_->state() == BringingForward::State::Going && fresh &&
        fresh->window() == forward_->window()) {
        // Asked again before the tries ended (a tick meanwhile): the next of them, if it is due.
        const BringingForward::State state = forward_->Step();
        if (state == BringingForward::State::Going) {
            coming_ = true;
            return false;
        }
        forward_.reset();
        return state == BringingForward::State::InFront;
    }
    const std::optional<BringingForward> last = std::exchange(forward_, std::nullopt);
    if (!fresh) return false;
    // The tries that just ended did not bring it: the line hears so instead of trying once more.
    if (last && last->window() == fresh->window() && last->state() == BringingForward::State::NotInFront) return false;
    switch (fresh->Step()) {
        case BringingForward::State::InFront:
            return true;
        case BringingForward::State::NotInFront:
            return false;
        case BringingForward::State::Going:
            break;
    }
    forward_ = std::move(fresh);
    coming_ = true;
    return false;
}

bool ForegroundSending::AppActivate(const Text& title) {
    return MayActivate() && Activate(BringingForward::ByTitle(title));
}

std::vector<WindowSeen> ForegroundSending::VisibleTopLevelWindows() { return win32::VisibleTopLevelWindows(); }

bool ForegroundSending::AppActivateWindow(WindowId window, const LineTarget& target) {
    return MayActivate() && Activate(BringingForward::Window(window, target.title, target.titleContains));
}

Typed ForegroundSending::TypeMessage(const Text& line) {
    // The target's reading is watched from before the message's first key (its Before keys) to
    // after its last (its After keys).
    if (!intake_.Going()) {
        frontHeld_ = false;
        intake_.Begin(reinterpret_cast<WindowId>(GetForegroundWindow()));
    }
    const RunSettings run = choice_.run ? choice_.run() : RunSettings{};
    const Typed typed =
        typing_.Type(MessageFor(run.format, line), choice_.delivery ? choice_.delivery() : kDefaultDelivery, run);
    if (typed != Typed::Whole && !typing_.Active()) intake_.Cancel();
    return typed;
}

std::int64_t ForegroundSending::KeyboardWaitMs() {
    if (waits_.keyboard == nullptr || !choice_.run) return 0;
    return waits_.keyboard->WaitLeftMs(choice_.run().WaitWhileTyping, static_cast<std::int64_t>(GetTickCount64()));
}

bool ForegroundSending::TakeTurn() {
    if (turn_ == nullptr) turn_ = CreateMutexW(nullptr, FALSE, kTurnName);
    // Without the shared turn this Ulmora types as it did alone.
    if (turn_ == nullptr) return true;
    // An Ulmora that ended while it had the turn leaves it abandoned: that counts as free.
    const DWORD result = WaitForSingleObject(turn_, 0);
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void ForegroundSending::GiveUpTurn() {
    if (giveBack_) {
        giveBack_->giveUpTurn = true;  // the give-back is still part of the turn
        return;
    }
    if (turn_ != nullptr) ReleaseMutex(turn_);
}

WindowId ForegroundSending::WindowInFront() { return reinterpret_cast<WindowId>(GetForegroundWindow()); }

WindowBefore ForegroundSending::DescribeWindow(WindowId handle) {
    const HWND window = reinterpret_cast<HWND>(handle);
    WindowBefore before;
    before.window = handle;
    if (window == nullptr || !IsWindow(window)) return before;
    before.exists = true;
    before.visible = IsWindowVisible(window) != FALSE;
    before.minimized = IsIconic(window) != FALSE;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    before.ownProgram = process == GetCurrentProcessId();
    return before;
}

void ForegroundSending::GiveFrontBack(WindowId window, WindowId target) {
    if (frontHeld_) {
        heldBack_ = reinterpret_cast<HWND>(window);
        return;
    }
    GiveBack back;
    back.window = reinterpret_cast<HWND>(window);
    back.target = reinterpret_cast<HWND>(target);
    back.startedMs = GetTickCount64();
    targetAnswered_ = false;
    // A target that cannot be asked, or no timer to look again: the window comes back at once.
    if (!SetWait(USER_TIMER_MINIMUM)) {
        BringBackToFront(window);  // no timer to take the steps: the one wait left
        return;
    }
    giveBack_ = std::move(back);
    // The target was seen to read every key of the line: nothing is left to wait for.
    if (lineTaken_ ||
        !SendMessageCallbackW(giveBack_->target, WM_NULL, 0, 0, TargetAnswered, reinterpret_cast<ULONG_PTR>(this)))
        GiveFrontBackNow();
}

void CALLBACK ForegroundSending::TargetAnswered(HWND, UINT, ULONG_PTR self, LRESULT) {
    reinterpret_cast<ForegroundSending*>(self)->targetAnswered_ = true;
}

void ForegroundSending::StepGiveBack() {
    GiveBack& back = *giveBack_;
    if (back.forward) {
        if (back.forward->Step() != BringingForward::State::Going) EndGiveBack();
        return;
    }
    const ULONGLONG waited = GetTickCount64() - back.startedMs;
    if (back.focus == nullptr) {
        if (!targetAnswered_) {
            // A target that no longer answers reads nothing: it is not waited for.
            if (waited >= kAnswerWaitMs) GiveFrontBackNow();
            return;
        }
        const DWORD thread = GetWindowThreadProcessId(back.target, nullptr);
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        back.focus = thread != 0 && GetGUIThreadInfo(thread, &info) && info.hwndFocus ? info.hwndFocus : back.target;
        if (!InvalidateRect(back.focus, nullptr, FALSE)) GiveFrontBackNow();
        return;
    }
    if (!GetUpdateRect(back.focus, nullptr, FALSE) || waited >= kReadWaitMs) GiveFrontBackNow();
}

void ForegroundSending::GiveFrontBackNow() {
    GiveBack& back = *giveBack_;
    // Unless the person has gone to another window meanwhile (this program's, to stop it).
    const HWND front = GetForegroundWindow();
    if (front == nullptr || front == back.target) {
        back.forward = BringingForward::Back(reinterpret_cast<WindowId>(back.window));
        if (back.forward && back.forward->Step() == BringingForward::State::Going) return;
    }
    EndGiveBack();
}

void ForegroundSending::EndGiveBack() {
    CancelWait();
    const bool giveUpTurn = giveBack_->giveUpTurn;
    const bool lineWaits = giveBack_->lineWaits;
    giveBack_.reset();
    if (giveUpTurn && turn_ != nullptr) ReleaseMutex(turn_);
    if (lineWaits && waits_.mayGoOn) waits_.mayGoOn();
}

}  // namespace ulmora::win32
