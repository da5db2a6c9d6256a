#include "ui/win32_window_sending.h"

#include "app/window_ids.h"

namespace ulmora::win32 {

void WindowSending::Attach(const Parts& parts) {
    parts_ = parts;
    foreground_.Attach(parts_.window, ids::kTypingTimer, ids::kTypeNextKey, parts_.lineEnded,
                       {parts_.delivery,
                        // The pause between keys is the one of the run, taken when the box was
                        // ticked, and so are the wait for the keyboard and the front given back.
                        [this] { return parts_.run().KeyDelay; }, [this] { return parts_.run().WaitWhileTyping; },
                        [this] { return parts_.run().ReturnFocus; }},
                       {parts_.keyboard, ids::kLineWaitTimer, parts_.mayGoOn, parts_.waitingForKeyboard});
    background_.Attach(parts_.window, ids::kPostNextKey, parts_.lineEnded, [this] { return parts_.run().KeyDelay; },
                       parts_.place);
}

LineDelivery& WindowSending::InForce() {
    if (foreground_.Typing().Active()) return foreground_.Sender();
    if (background_.LinePosting()) return background_.Sender();
    return parts_.delivery && parts_.delivery() == Delivery::Background ? background_.Sender() : foreground_.Sender();
}

void WindowSending::Stop() {
    foreground_.Stop();
    background_.Stop();
}

void WindowSending::Shutdown() {
    Stop();
    foreground_.Typing().Shutdown();
    background_.Shutdown();
}

bool WindowSending::OnTimer(WPARAM id) {
    if (id == ids::kTypingTimer) {
        foreground_.Typing().OnPieceTimer();
        return true;
    }
    if (id == ids::kLineWaitTimer) {
        foreground_.OnWaitTimer();
        return true;
    }
    return false;
}

bool WindowSending::OnMessage(UINT message) {
    if (message == ids::kTypeNextKey) {
        foreground_.Typing().OnStepMessage();
        return true;
    }
    if (message == ids::kPostNextKey) {
        background_.OnStepMessage();
        return true;
    }
    return false;
}

}  // namespace ulmora::win32
