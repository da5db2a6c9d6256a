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

// Returns once the thread of `target` has read the keys typed into it (or kReadWaitMs have passed):
// keys a window has not read yet can follow the focus to the next window in front. A window is
// painted only when its thread has no input left to read, so once the window that has the
// keyboard focus in that thread has painted a part made invalid after the keys, they were read.
void WaitUntilKeysRead(HWND target) {
    const ULONGLONG deadline = GetTickCount64() + kReadWaitMs;
    DWORD_PTR answer = 0;
    // A target that no longer answers reads nothing: it is not waited for.
    if (!SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerWaitMs, &answer)) return;
    const DWORD thread = GetWindowThreadProcessId(target, nullptr);
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    const HWND focus = thread != 0 && GetGUIThreadInfo(thread, &info) && info.hwndFocus ? info.hwndFocus : target;
    if (!InvalidateRect(focus, nullptr, FALSE)) return;
    while (GetUpdateRect(focus, nullptr, FALSE) && GetTickCount64() < deadline) Sleep(5);
}

}  // namespace

ForegroundSending::~ForegroundSending() {
    if (turn_ != nullptr) CloseHandle(turn_);  // a turn still held ends with the handle
}

void ForegroundSending::Attach(HWND window, UINT_PTR pieceTimer, UINT stepMessage, LineTyping::Ended ended,
                               Choice choice, Waits waits) {
    window_ = window;
    typing_.Attach(window, pieceTimer, stepMessage, [this, ended = std::move(ended)](bool whole) {
        delivery_.LineTypingEnded();  // the front goes back before the round goes on
        if (ended) ended(whole);
    });
    choice_ = std::move(choice);
    waits_ = std::move(waits);
}

LineOutcome ForegroundSending::Lines::SendLine(const LineTarget& target, const Text& keys) {
    const LineOutcome outcome = owner_.delivery_.SendLine(target, keys);
    if (outcome == LineOutcome::Waiting)
        owner_.ArmWait();
    else
        owner_.ShowWaiting(false);
    return outcome;
}

void ForegroundSending::ArmWait() {
    const LineWait why = delivery_.Waiting();
    const std::int64_t keyboardMs = why == LineWait::Keyboard ? KeyboardWaitMs() : 0;
    const auto delay = static_cast<UINT>(
        why == LineWait::Keyboard ? std::clamp<std::int64_t>(keyboardMs, USER_TIMER_MINIMUM, 60'000) : kTurnPollMs);
    ShowWaiting(why == LineWait::Keyboard);
    // Without the timer the next tick of Timer1 asks for the line again.
    SetTimer(window_, waits_.timer, delay, nullptr);
}

void ForegroundSending::OnWaitTimer() {
    KillTimer(window_, waits_.timer);
    // A timer message that was already on its way when the sending stopped: no line waits any
    // more, and nothing is looked at again.
    if (delivery_.Waiting() == LineWait::None) return;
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
    typing_.Stop();
    delivery_.Stop();
    if (window_ != nullptr) KillTimer(window_, waits_.timer);
    ShowWaiting(false);
}

bool ForegroundSending::FindTopLevelWindow(const Text& title) { return win32::FindTopLevelWindow(title); }

std::vector<WindowId> ForegroundSending::VisibleWindowsTitled(const Text& title) {
    return win32::VisibleWindowsTitled(title);
}

bool ForegroundSending::TargetAboveProgram(std::optional<WindowId> window, const Text& title) {
    return level_.Above(window, title);
}

bool ForegroundSending::MayActivate() const { return !typing_.Active() && !ButtonHeldInProgram(ReadPointerState()); }

bool ForegroundSending::AppActivate(const Text& title) { return MayActivate() && ActivateWindowByTitle(title); }

std::vector<WindowSeen> ForegroundSending::VisibleTopLevelWindows() { return win32::VisibleTopLevelWindows(); }

bool ForegroundSending::AppActivateWindow(WindowId window, const LineTarget& target) {
    return MayActivate() && ActivateWindow(window, target.title, target.titleContains);
}

Typed ForegroundSending::SendKeys(const Text& keys) {
    return typing_.Type(keys, choice_.delivery ? choice_.delivery() : kDefaultDelivery,
                        choice_.keyDelayMs ? choice_.keyDelayMs() : 0);
}

std::int64_t ForegroundSending::KeyboardWaitMs() {
    if (waits_.keyboard == nullptr || !choice_.waitWhileTypingSeconds) return 0;
    return waits_.keyboard->WaitLeftMs(choice_.waitWhileTypingSeconds(), static_cast<std::int64_t>(GetTickCount64()));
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
    WaitUntilKeysRead(reinterpret_cast<HWND>(target));
    BringBackToFront(window);
}

}  // namespace ulmora::win32
