#include "ui/win32_window_sending.h"

#include "app/window_ids.h"

namespace ulmora::win32 {

void WindowSending::Attach(const Parts& parts) {
    parts_ = parts;
    lines_.Attach(parts_.window, ids::kLineStep,
                  // The pace, the wait for the keyboard and the front given back are the run's,
                  // taken when the box was ticked.
                  {.choice = {parts_.delivery, parts_.run},
                   .place = parts_.place,
                   .waits = {parts_.keyboard, parts_.mayGoOn, parts_.waitingForKeyboard},
                   .lineEnded = parts_.lineEnded,
                   .lineNotTaken = parts_.lineNotTaken});
}

void WindowSending::Stop() { lines_.Stop(); }

void WindowSending::Shutdown() { lines_.Shutdown(); }

bool WindowSending::OnMessage(UINT message) {
    if (message != ids::kLineStep) return false;
    lines_.OnMessage();
    return true;
}

}  // namespace ulmora::win32
