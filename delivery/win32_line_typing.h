#pragma once
// A line typed over several turns of the message loop, so that the window goes on answering the
// user meanwhile: a line too long for one call of keys, sent in pieces at full speed, and any line
// with a pause between its keys (the run setting KeyDelay) or after its Before keys, sent one key
// at a time. Keys go only while the window that was in front at the start still is; a stop drops
// the rest, the keys after the line too, and lets go of the keys still held.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/delivery_choice.h"
#include "engine/user_settings.h"
#include "delivery/key_events.h"
#include "delivery/message_keys.h"
#include "delivery/paced_typing.h"
#include "delivery/foreground_delivery.h"
#include "delivery/win32_paste.h"
#include "delivery/line_wakeup.h"

namespace ulmora::win32 {

class LineTyping {
public:
    // Called once when a typing that outlived the call that began it ends by itself: whole (every
    // key, those queued behind the line included, went out) or cut (the target left the
    // front, or keys could not be sent). Not called for Stop.
    using Ended = std::function<void(bool whole)>;

    // `wakeup` paces the pieces of a long line and the keys of a paced one: OnWake, when it wakes.
    void Attach(LineWakeup& wakeup, Ended ended);

    // Types the message (its Before keys and their pause, the line, its After keys) into the
    // foreground window in the delivery, at the pace of the run: its KeyDelay between two keys, each
    // key down for its KeyHold (a held key is a key of a paced line). A short message at full speed
    // goes at once; a long one, one with a pause, or one with text to paste starts a typing that goes
    // on in later turns and is Whole once its start went out. The After keys follow only a line that
    // went out whole. While a typing goes on, keys are queued behind it. Later while another program
    // holds the clipboard a message needs, for kClipboardWaitMs at most: nothing of it went out.
    Typed Type(const MessageKeys& message, Delivery delivery, const RunSettings& run);
    bool Active() const { return pieces_.has_value() || paced_.has_value(); }
    // The line that just ended was cut because the target left its paste unread, as it did the
    // paste before: it takes no paste, and the sending is to stop. Asked when Ended is told.
    bool TargetTookNoPaste() const { return tookNoPaste_; }

    // Does what is due now and asks to be woken for what is left.
    void OnWake();
    // The sending stops: the rest is dropped and the keys held are let go. Ended is not called.
    void Stop();
    // The window closes.
    void Shutdown();

private:
    void OnPieceTimer();
    void OnStepMessage();
    bool WakeAfter(std::chrono::microseconds after) { return wakeup_ != nullptr && wakeup_->WakeAfter(after); }
    Typed TypeAtFullSpeed(const Text& keys, Delivery delivery);
    Typed TypePaced(const MessageKeys& message, Delivery delivery, const RunSettings& run);
    PiecewiseTyping::State NextPiece();
    PacedTyping::State NextStep();
    void EndPieces();
    void EndPaced();
    void StepEnding();

    LineWakeup* wakeup_ = nullptr;
    Ended ended_;
    std::optional<std::chrono::steady_clock::time_point> pieceDue_;  // the next piece of a long line
    HWND front_ = nullptr;  // the window in front when the typing began
    std::optional<PiecewiseTyping> pieces_;
    std::optional<PacedTyping> paced_;
    // The clipboard, lent to a line with text to paste; once the line is over, until what it held
    // could be put back (the target may still be reading).
    std::unique_ptr<PasteSession> paste_;
    std::unique_ptr<PasteSession> ending_;
    unsigned long long clipboardHeldSinceMs_ = 0;  // 0: the clipboard was not found held
    bool tookNoPaste_ = false;
};

}  // namespace ulmora::win32
