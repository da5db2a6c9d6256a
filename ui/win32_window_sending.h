#pragma once
// The sending of the main window as the tick sees it: one LineDelivery that hands each call to the
// delivery in force. The foreground deliveries and 后台发送 stay behind this one object, the line
// machine, with the one posted message that paces their lines.
#include <windows.h>

#include <functional>

#include "delivery/win32_line_machine.h"
#include "engine/delivery_choice.h"
#include "engine/line_port.h"
#include "engine/user_settings.h"

namespace ulmora::win32 {

class WindowSending final : public LineDelivery {
public:
    struct Parts {
        HWND window = nullptr;
        std::function<Delivery()> delivery;         // the window's choice
        std::function<RunSettings()> run;           // the settings of the run in force
        std::function<ControlPlace()> place;        // where 后台发送 posts
        const TypingWatch* keyboard = nullptr;      // the person's keys
        std::function<void(bool whole)> lineEnded;  // a line that outlived its tick has ended
        std::function<void()> mayGoOn;              // a line that waited may be sent now
        std::function<void(bool)> waitingForKeyboard;
        std::function<void()> lineNotTaken;         // the target did not take the whole line in time
    };

    WindowSending() = default;
    WindowSending(const WindowSending&) = delete;
    WindowSending& operator=(const WindowSending&) = delete;

    void Attach(const Parts& parts);
    // The sending stops: a line on its way is dropped.
    void Stop();
    // The window closes.
    void Shutdown();
    // The line that just ended (Parts::lineEnded) was cut because the target takes no paste.
    bool TargetTookNoPaste() { return lines_.TargetTookNoPaste(); }
    // The line machine's message: true when it was this one.
    bool OnMessage(UINT message);

    // LineDelivery
    bool TargetExists(const LineTarget& target) override { return InForce().TargetExists(target); }
    std::vector<WindowId> WindowsTitled(const LineTarget& target) override { return InForce().WindowsTitled(target); }
    LineOutcome SendLine(const LineTarget& target, const Text& keys) override { return InForce().SendLine(target, keys); }
    bool LineStillGoing() override { return InForce().LineStillGoing(); }

private:
    // The delivery chosen; while a line is still on its way, the one that carries it. Chosen here
    // alone.
    LineDelivery& InForce() { return lines_.Sender(); }

    Parts parts_;
    LineMachine lines_;
};

}  // namespace ulmora::win32
