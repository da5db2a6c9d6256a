/*
 * Routes each line to the foreground or background sending, which share one wakeup and report a
 * finished line through the same hook. Attach comes first, as it stores the hooks the rest reads.
 */
#include "delivery/win32_line_machine.h"

#include <utility>

namespace ulmora::win32 {

void LineMachine::Attach(HWND window, UINT message, Window hooks) {
    // Stored first: the callbacks below capture this and read hooks_ when called, so the machine
    // must stay at its address.
    hooks_ = std::move(hooks);
    wakeup_.Attach(window, message);
    const auto ended = [this](bool whole) {
        if (hooks_.lineEnded) hooks_.lineEnded(whole);
    };
    foreground_.Attach(window, wakeup_, ended, hooks_.choice, hooks_.waits);
    if (hooks_.lineNotTaken) foreground_.OnLineNotTaken([this] { hooks_.lineNotTaken(); });
    background_.Attach(wakeup_, ended, [run = hooks_.choice.run] { return run ? run() : RunSettings{}; }, hooks_.place);
}

LineDelivery& LineMachine::Sender() {
    // A line under way keeps its sender even if the chosen delivery changes meanwhile.
    if (foreground_.LineGoing()) return foreground_.Sender();
    if (background_.LinePosting()) return background_.Sender();
    const Delivery chosen = hooks_.choice.delivery ? hooks_.choice.delivery() : kDefaultDelivery;
    return chosen == Delivery::Background ? background_.Sender() : foreground_.Sender();
}

bool LineMachine::LineGoing() { return foreground_.LineGoing() || background_.LinePosting(); }

void LineMachine::Stop() {
    foreground_.Stop();
    background_.Stop();
}

void LineMachine::Shutdown() {
    Stop();
    foreground_.Shutdown();
    wakeup_.Shutdown();
}

void LineMachine::OnMessage() {
    if (!wakeup_.Due()) return;
    // The wakeup does not tell whose wait is over, so both are woken.
    foreground_.OnWake();
    background_.OnWake();
}

}  // namespace ulmora::win32
