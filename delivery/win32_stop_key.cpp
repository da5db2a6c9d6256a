#include "delivery/win32_stop_key.h"

namespace ulmora::win32 {
namespace {

// Posted to the hook's thread: see whether the hook may go, or wait for the held key's release.
constexpr UINT kSettle = WM_APP + 1;
// A release that has not come this long after the last F10 event seen no longer holds the hook.
constexpr UINT kDrainMilliseconds = 1000;
// Starting the thread and installing the hook take a few milliseconds.
constexpr DWORD kReadyWait = 2000;

StopKeyWatch* g_watch = nullptr;

// The modifier keys down now, as the hook sees them before the key it is called for.
std::uint8_t ModifiersHeld() {
    std::uint8_t held = 0;
    if (GetAsyncKeyState(VK_SHIFT) & 0x8000) held |= kHeldShift;
    if (GetAsyncKeyState(VK_CONTROL) & 0x8000) held |= kHeldControl;
    if (GetAsyncKeyState(VK_MENU) & 0x8000) held |= kHeldAlt;
    return held;
}

}  // namespace

void StopKeyWatch::Attach(HWND window, UINT stopMessage) {
    window_ = window;
    stopMessage_ = stopMessage;
    g_watch = this;
}

bool StopKeyWatch::Start() {
    if (window_ == nullptr) return false;
    // A hook still in place (the sending runs, or the F10 that stopped it is still held) serves on.
    if (filter_.Arm()) return true;
    // The previous hook's thread has let its hook go and is ending.
    EndThread(kReadyWait);
    if (thread_ != nullptr) {
        filter_.Reset();
        return false;
    }
    if (ready_ == nullptr) ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ready_ == nullptr) {
        filter_.Reset();
        return false;
    }
    ResetEvent(ready_);
    installed_ = false;
    abandoned_ = false;
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, &threadId_);
    if (thread_ == nullptr) {
        filter_.Reset();
        return false;
    }
    if (WaitForSingleObject(ready_, kReadyWait) != WAIT_OBJECT_0 || !installed_) {
        // Set before the post: a thread too late to have a queue for it sees the flag instead.
        abandoned_ = true;
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        EndThread(kReadyWait);
        filter_.Reset();
        return false;
    }
    return true;
}

void StopKeyWatch::Stop() {
    filter_.Disarm();
    if (thread_ != nullptr) PostThreadMessageW(threadId_, kSettle, 0, 0);
}

void StopKeyWatch::Shutdown() {
    if (thread_ != nullptr) {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        EndThread(kReadyWait);
    }
    filter_.Reset();
    if (ready_ != nullptr) {
        CloseHandle(ready_);
        ready_ = nullptr;
    }
}

void StopKeyWatch::EndThread(DWORD waitMilliseconds) {
    if (thread_ == nullptr) return;
    if (WaitForSingleObject(thread_, waitMilliseconds) != WAIT_OBJECT_0) return;  // still running: kept
    CloseHandle(thread_);
    thread_ = nullptr;
    threadId_ = 0;
}

DWORD WINAPI StopKeyWatch::ThreadMain(void* param) {
    static_cast<StopKeyWatch*>(param)->RunHookThread();
    return 0;
}

void StopKeyWatch::RunHookThread() {
    MSG message{};
    // The thread's message queue exists before anyone posts to it.
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, HookProc, GetModuleHandleW(nullptr), 0);
    installed_ = hook != nullptr;
    SetEvent(ready_);
    if (hook == nullptr) return;
    if (abandoned_) {
        UnhookWindowsHookEx(hook);
        return;
    }

    UINT_PTR drainTimer = 0;
    // The hook is called from inside GetMessageW: this loop must never wait on anything else.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        const bool timerDue = message.message == WM_TIMER && message.hwnd == nullptr && drainTimer != 0 &&
                              message.wParam == drainTimer;
        if (timerDue) filter_.ForgetHeldKey();
        if (message.message != kSettle && !timerDue) continue;
        if (drainTimer != 0) {
            KillTimer(nullptr, drainTimer);
            drainTimer = 0;
        }
        if (filter_.TryRetire()) break;
        if (filter_.CurrentPhase() == StopKeyFilter::Phase::Draining && filter_.Holding())
            drainTimer = SetTimer(nullptr, 0, kDrainMilliseconds, nullptr);
    }
    if (drainTimer != 0) KillTimer(nullptr, drainTimer);
    UnhookWindowsHookEx(hook);
}

LRESULT CALLBACK StopKeyWatch::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    StopKeyWatch* const self = g_watch;
    if (code == HC_ACTION && self != nullptr) {
        const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        WatchedKey key;
        key.virtualKey = event->vkCode;
        key.down = (event->flags & LLKHF_UP) == 0;
        key.injected = (event->flags & LLKHF_INJECTED) != 0;
        // The key's state before this event: down already for a repeat (asked for F10 only).
        key.alreadyDown = key.virtualKey == kStopVirtualKey && key.down && (GetAsyncKeyState(VK_F10) & 0x8000) != 0;
        self->typing_.Saw(
            key, static_cast<std::int64_t>(GetTickCount64()),
            [] {
                DWORD process = 0;
                GetWindowThreadProcessId(GetForegroundWindow(), &process);
                return process == GetCurrentProcessId();
            },
            ModifiersHeld);
        const KeyVerdict verdict = self->filter_.Decide(key);
        if (verdict != KeyVerdict::PassOn) {
            // Only posts: the window unticks its box in its own time, and this thread looks at the
            // hook's future once the call has returned.
            if (verdict == KeyVerdict::SwallowAndStop)
                PostMessageW(self->window_, self->stopMessage_, ModifiersHeld(), 0);
            PostThreadMessageW(GetCurrentThreadId(), kSettle, 0, 0);
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace ulmora::win32
