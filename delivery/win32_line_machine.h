#pragma once
// The line machine: everything that carries a line to its window over more than one turn of the
// message loop, on one timer. It holds the foreground sending (bringing the target forward, the
// waits before a line, typing it in pieces or paced, pasting, giving the front back) and 后台发送's
// posting, wakes them on one posted message, and tells the window when a line that outlived its
// tick has ended. The window's thread never waits for any of it.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "delivery/win32_background_sending.h"
#include "delivery/win32_foreground_sending.h"
#include "delivery/win32_posting_timer.h"
#include "engine/delivery_choice.h"
#include "engine/line_port.h"

namespace ulmora::win32 {

class LineMachine {
public:
    // What the machine asks of the window: the delivery chosen, the run's settings in force, the
    // picked control's place, and whom to tell.
    struct Window {
        ForegroundSending::Choice choice;
        std::function<ControlPlace()> place;
        ForegroundSending::Waits waits;
        // A line that outlived its tick has ended: whole (its Enter out and, where that can be
        // watched, read by its target) or cut. Not for Stop.
        std::function<void(bool whole)> lineEnded;
        // In place of lineEnded: the target did not take the whole of the line in time (it is not
        // counted; the window shows a notice).
        std::function<void()> lineNotTaken;
    };

    // `message` is the machine's one message, posted to `window`, which passes it on to OnMessage.
    void Attach(HWND window, UINT message, Window hooks);

    // The sender for the tick: the delivery chosen, or while a line is on its way, the one that
    // carries it.
    LineDelivery& Sender();
    bool LineGoing();
    // The line that just ended (lineEnded) was cut because the target takes no paste.
    bool TargetTookNoPaste() { return foreground_.Typing().TargetTookNoPaste(); }
    // The sending stops: a line on its way is dropped (the keys held let go), one waiting is
    // forgotten, the turn ends.
    void Stop();
    // The window closes.
    void Shutdown();
    void OnMessage();

private:
    Window hooks_;
    PostedWakeup wakeup_;
    ForegroundSending foreground_;
    BackgroundSending background_;
};

}  // namespace ulmora::win32
