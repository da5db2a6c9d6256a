#include "ui/win32_window_sending.h"

#include "app/window_ids.h"

namespace ulmora::win32 {

void WindowSending::Attach(const Parts& parts) {
    parts_ = parts;
    lines_.Attach(parts_.window, ids::kLineStep,
                  {.choice = {parts_.delivery,
                              // The pause between keys is the one of the run, taken when the box was
                              // ticked, and so are the wait for the keyboard, the front given back
                              // and how long each key stays down.
                              [this] { return parts_.run().KeyDelay; },
                              [this] { return parts_.run().WaitWhileTyping; },
                              [this] { return parts_.run().ReturnFocus; },
                              [this] { return parts_.run().KeyHold; }},
                   .place = parts_.place,
                   .waits = {parts_.keyboard, parts_.mayGoOn, parts_.waitingForKeyboard},
                   .lineEnded = parts_.lineEnded});
}

void WindowSending::Stop() { lines_.Stop(); }

void WindowSending::Shutdown() { lines_.Shutdown(); }

bool WindowSending::OnMessage(UINT message) {
    if (message != ids::kLineStep) return false;
    lines_.OnMessage();
    return true;
}

}  // namespace ulmora::win32
