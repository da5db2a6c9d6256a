#include "delivery/win32_line_typing.h"

#include <chrono>
#include <utility>
#include <vector>

#include "delivery/win32_send_keys.h"

namespace ulmora::win32 {

namespace {

// A piece of a long line every 10 ms, as a window timer at its shortest would give them.
constexpr std::chrono::milliseconds kPieceEvery{10};

// A message at full speed: each part a call of its own, as the line and its Enter always were, so
// a long line's pieces take the After keys behind them. Nothing follows a part that did not go out
// whole; what the After keys came to does not change what the line did.
template <typename TypeKeys>
Typed TypeParts(const MessageKeys& message, const TypeKeys& type) {
    if (!message.before.empty()) {
        const Typed before = type(message.before);
        if (before != Typed::Whole) return before;
    }
    const Typed line = type(message.line);
    if (line == Typed::Whole && !message.after.empty()) type(message.after);
    return line;
}

}  // namespace

void LineTyping::Attach(LineWakeup& wakeup, Ended ended) {
    wakeup_ = &wakeup;
    ended_ = std::move(ended);
}

void LineTyping::OnWake() {
    if (pieces_ && pieceDue_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= *pieceDue_) {
            OnPieceTimer();
        } else if (!WakeAfter(std::chrono::ceil<std::chrono::microseconds>(*pieceDue_ - now))) {
            OnPieceTimer();  // no timer: the piece now rather than never
        }
    }
    if (paced_ || ending_) OnStepMessage();
}

Typed LineTyping::Type(const MessageKeys& message, Delivery delivery, const RunSettings& run) {
    // A pasted line goes a step at a time too: the target is given the time to take each paste.
    if (paced_ ||
        ((run.KeyDelay > 0 || run.KeyHold > 0 || HasPause(message) || delivery == Delivery::Paste) && !pieces_))
        return TypePaced(message, delivery, run);
    return TypeParts(message, [&](const Text& keys) { return TypeAtFullSpeed(keys, delivery); });
}

Typed LineTyping::TypeAtFullSpeed(const Text& keys, Delivery delivery) {
    const std::optional<std::vector<KeyEvent>> events = PlanKeyString(keys, delivery);
    if (!events) return Typed::Broken;
    if (pieces_) {
        pieces_->Append(*events);  // the Enter after a long line waits behind it
        return Typed::Whole;
    }
    if (events->size() <= kEventsInOneCall) return SendKeyEventsNow(*events) ? Typed::Whole : Typed::Broken;
    pieces_.emplace(std::move(*events));
    front_ = GetForegroundWindow();
    pieceDue_ = std::chrono::steady_clock::now() + kPieceEvery;
    if (!WakeAfter(kPieceEvery)) {
        pieces_.reset();
        return Typed::Broken;
    }
    // A line cut at its first piece gets no Enter: the tick hears it is broken.
    PiecewiseTyping::State state = PiecewiseTyping::State::Stopped;
    try {
        state = NextPiece();
    } catch (...) {
        EndPieces();
        throw;
    }
    if (state != PiecewiseTyping::State::Typing) {
        EndPieces();
        return Typed::Broken;
    }
    return Typed::Whole;
}

Typed LineTyping::TypePaced(const MessageKeys& message, Delivery delivery, const RunSettings& run) {
    if (!paced_) tookNoPaste_ = false;
    const std::uint32_t keyDelayMs = run.KeyDelay;
    const std::uint32_t keyHoldMs = run.KeyHold;
    std::optional<std::vector<DeliveryStep>> planned = PlanForegroundMessage(message, delivery, keyDelayMs, keyHoldMs);
    if (!planned) return Typed::Broken;
    std::vector<DeliveryStep> steps = std::move(*planned);
    if (paced_) {
        paced_->Append(std::move(steps));
        return Typed::Whole;
    }
    if (steps.empty()) return Typed::Whole;  // nothing before, in or after the line
    bool pastes = false;
    for (const DeliveryStep& step : steps) pastes = pastes || !step.paste.empty();
    // Only keys (an empty line and its Enter, a line of named keys), at full speed and without a
    // pause: the clipboard is not touched.
    if (!pastes && keyDelayMs == 0 && keyHoldMs == 0 && !HasPause(message))
        return TypeParts(message, [](const Text& keys) { return PasteKeyString(keys); });
    if (pastes) {
        if (!paste_) paste_ = std::make_unique<PasteSession>();
        // The last line's clipboard still waits to be put back: as good as held.
        const Typed begun = ending_ ? Typed::Nothing : paste_->Begin();
        if (begun == Typed::Nothing) {
            const unsigned long long now = GetTickCount64();
            if (clipboardHeldSinceMs_ == 0) clipboardHeldSinceMs_ = now;
            if (now - clipboardHeldSinceMs_ < kClipboardWaitMs) return Typed::Later;
        }
        clipboardHeldSinceMs_ = 0;
        if (begun != Typed::Whole) {
            paste_.reset();
            return begun;  // the clipboard stayed held: nothing was typed
        }
    }
    paced_.emplace(std::move(steps), std::chrono::milliseconds(keyDelayMs), std::chrono::milliseconds(keyHoldMs));
    front_ = GetForegroundWindow();
    PacedTyping::State state = PacedTyping::State::Stopped;
    try {
        state = NextStep();
    } catch (...) {
        paced_->Stop(SendKeyEventsNow);
        EndPaced();
        throw;
    }
    if (state != PacedTyping::State::Typing) {
        EndPaced();
        return Typed::Broken;
    }
    return Typed::Whole;
}

PiecewiseTyping::State LineTyping::NextPiece() {
    const HWND front = front_;
    return pieces_->Step(SendKeyEventsNow, [front] { return GetForegroundWindow() == front; });
}

PacedTyping::State LineTyping::NextStep() {
    if (paste_) {
        // The paste before must have been taken, and the clipboard be ours for the next one.
        const DeliveryStep* next = paced_->Next();
        const PasteSession::Gate gate = paste_->Ready(next);
        if (gate == PasteSession::Gate::Wait) {
            if (WakeAfter(std::chrono::milliseconds(1))) return PacedTyping::State::Typing;
            paced_->Stop(SendKeyEventsNow);
            return PacedTyping::State::Stopped;
        }
        if (gate == PasteSession::Gate::Broken && next != nullptr) {
            paced_->Stop(SendKeyEventsNow);
            return PacedTyping::State::Stopped;
        }
    }
    const HWND front = front_;
    const PacedTyping::State state = paced_->Step(
        [] { return PacedTyping::Clock::now(); },
        [this](const DeliveryStep& step) {
            if (paste_) return paste_->Send(step);
            return step.paste.empty() && SendKeyEventsNow(step.keys);  // text only ever with the clipboard lent
        },
        [front] { return GetForegroundWindow() == front; });
    if (paste_) paste_->Pause();  // other programs may use the clipboard during the pause
    if (state != PacedTyping::State::Typing) return state;
    // The timer's message may also come early (one set for a typing that has ended): Step then
    // sends nothing, and the timer is set again for what is left of the pause.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(paced_->Due() - PacedTyping::Clock::now());
    if (!WakeAfter(left)) {
        paced_->Stop(SendKeyEventsNow);
        return PacedTyping::State::Stopped;
    }
    return state;
}

void LineTyping::OnPieceTimer() {
    if (!pieces_) return;
    PiecewiseTyping::State state = PiecewiseTyping::State::Stopped;
    try {
        state = NextPiece();
    } catch (...) {
        EndPieces();
        if (ended_) ended_(false);
        throw;
    }
    if (state == PiecewiseTyping::State::Typing) {
        pieceDue_ = std::chrono::steady_clock::now() + kPieceEvery;
        if (WakeAfter(kPieceEvery)) return;
        pieces_->Stop(SendKeyEventsNow);  // no timer: cut rather than left hanging
        state = PiecewiseTyping::State::Stopped;
    }
    EndPieces();
    if (ended_) ended_(state == PiecewiseTyping::State::Done);
}

void LineTyping::OnStepMessage() {
    if (!paced_) {
        if (ending_) StepEnding();
        return;  // else a message set for a typing that has ended
    }
    PacedTyping::State state = PacedTyping::State::Stopped;
    try {
        state = NextStep();
    } catch (...) {
        paced_->Stop(SendKeyEventsNow);
        EndPaced();
        if (ended_) ended_(false);
        throw;
    }
    if (state == PacedTyping::State::Typing) return;
    tookNoPaste_ = paste_ && paste_->TargetTakesNoPaste();
    EndPaced();
    if (ended_) ended_(state == PacedTyping::State::Done);
}

void LineTyping::EndPieces() {
    pieceDue_.reset();
    pieces_.reset();
}

void LineTyping::EndPaced() {
    paced_.reset();
    // The clipboard gets back what it held before the line, once the target has taken the last
    // paste and let go of it.
    if (paste_ && paste_->Begun() && paste_->Ready(nullptr) == PasteSession::Gate::Wait) ending_ = std::move(paste_);
    paste_.reset();
    if (ending_ && !WakeAfter(std::chrono::milliseconds(5))) ending_.reset();
}

void LineTyping::StepEnding() {
    if (ending_->Ready(nullptr) == PasteSession::Gate::Wait && WakeAfter(std::chrono::milliseconds(5))) return;
    ending_.reset();
}

void LineTyping::Stop() {
    clipboardHeldSinceMs_ = 0;
    tookNoPaste_ = false;
    ForgetUnreadPastes();  // a new start gives the target its tries again
    if (paste_ && !paced_) paste_.reset();  // a line that waited for the clipboard and never went
    if (pieces_) {
        pieces_->Stop(SendKeyEventsNow);
        EndPieces();
    }
    if (paced_) {
        paced_->Stop(SendKeyEventsNow);
        EndPaced();
    }
}

void LineTyping::Shutdown() {
    Stop();
    ending_.reset();  // one last try at putting the clipboard back
}

}  // namespace ulmora::win32
