#pragma once
// Watching the keyboard system-wide for the stop key while the sending runs: a low-level keyboard
// hook on a thread of its own. The system calls such a hook by sending a message to the thread
// that installed it and waits for the answer, holding up every key press on the desktop meanwhile;
// the window's thread is often busy for a moment (bringing the target to the front, typing), so
// the hook gets a thread that does nothing but answer it at once.
#include <windows.h>

#include <atomic>

#include "delivery/keyboard_sharing.h"
#include "delivery/stop_key.h"

namespace ulmora::win32 {

// One watch per program: the hook procedure finds it through a single pointer. While the hook is in
// place it also notes when the person last typed in another program's window (for
// WaitWhileTyping).
class StopKeyWatch {
public:
    StopKeyWatch() = default;
    StopKeyWatch(const StopKeyWatch&) = delete;
    StopKeyWatch& operator=(const StopKeyWatch&) = delete;
    ~StopKeyWatch() { Shutdown(); }

    // `stopMessage` is posted to `window` when the person presses the stop key, with the modifier
    // keys held at the press (kHeld* flags) as its wParam.
    void Attach(HWND window, UINT stopMessage);
    // The sending starts. True when the key is watched; false when it cannot be (the sending goes
    // on without it).
    bool Start();
    // The sending stops. The hook goes as soon as no swallowed F10 is held down.
    void Stop();
    // The window closes: the hook and its thread go now.
    void Shutdown();
    // The person's keys seen by the hook, on GetTickCount64's clock.
    const TypingWatch& Keyboard() const { return typing_; }
    // The program's own key combination, whose keys are not the person typing.
    void SetShortcut(const ShortcutKeys& shortcut) { typing_.SetShortcut(shortcut); }

private:
    static DWORD WINAPI ThreadMain(void* param);
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    void RunHookThread();
    void EndThread(DWORD waitMilliseconds);

    StopKeyFilter filter_;
    TypingWatch typing_;
    HWND window_ = nullptr;
    UINT stopMessage_ = 0;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HANDLE ready_ = nullptr;
    bool installed_ = false;  // written by the hook's thread before it sets ready_
    std::atomic<bool> abandoned_{false};  // the window's thread gave up waiting for ready_
};

}  // namespace ulmora::win32
