#pragma once
// The session and the power as the main window hears of them: a locked screen or a disconnected
// session holds the lines of the deliveries that bring the target to the front (SessionHold) and
// lets them go when the session is back; after the computer wakes, the next tick comes one
// interval later instead of at once.
#include <windows.h>

#include <functional>
#include <utility>

#include "delivery/session_hold.h"

namespace ulmora::win32 {

class SessionWatch {
public:
    struct Parts {
        HWND window = nullptr;
        SessionHold* hold = nullptr;
        std::function<bool()> sending;  // a run goes on (the box's, or 现在发送一行's own)
        // The notice beside 自动喊话: shown, and taken back when it is no longer true.
        std::function<void(const Text&)> notice;
        std::function<void(const Text&)> withdraw;
        std::function<void()> goOn;           // the line held may go now (a step of the round)
        std::function<void()> statusChanged;  // the icon's tip
        std::function<void()> woke;           // the computer woke from sleep
    };

    void Attach(Parts parts) { parts_ = std::move(parts); }
    // Once the window shows: the session's notifications come to the window from now on. Without
    // them (a system that refuses) the lines go as they always did.
    void Begin();
    // The window closes.
    void End();
    // WM_WTSSESSION_CHANGE: true when it was that message.
    bool OnMessage(UINT message, WPARAM wParam);
    // WM_POWERBROADCAST; the message goes on to the system's default answer.
    void OnPowerBroadcast(WPARAM event);

private:
    Parts parts_;
    bool registered_ = false;
};

}  // namespace ulmora::win32
