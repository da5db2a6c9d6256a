#pragma once
// Typing a line with a pause between its keys, for targets that drop keys coming too fast: many
// games read one character a frame, remote desktops and web consoles overrun. The planned steps of
// the line are split so that every character or key is a step of its own; the window sends one,
// lets its timer run out the pause and sends the next, answering the user in between.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "delivery/key_events.h"

namespace ulmora {

// The planned steps, one per key: a character with the modifier presses and releases that belong
// to it (a surrogate pair is one character), a named key, each press of a repeated key, and each
// pasted run with its Ctrl+V. Modifiers held across a group (+(abc)) stay down from its first key
// to its last, so the pauses fall between the keys, never between a key and its Shift. With no
// pause the steps stay as planned: the line goes out exactly as it does at full speed.
// With a hold, each key's step is cut once more after its press: the press (with the modifiers
// before it) is a held step, the release (with the modifier releases after it) the next one, so
// the key stays down for the hold. A pasted run stays one step.
std::vector<DeliveryStep> PaceSteps(std::vector<DeliveryStep> planned, std::uint32_t keyDelayMs,
                                    std::uint32_t keyHoldMs = 0);

// A line typed a step at a time, the pause between one step and the next. The first step goes at
// once; the typing is done once the pause after its last step has run out, so keys appended in
// the meantime (the Enter after the line) keep their pause too. Each step goes only while the
// window that was in front at the start still is; when it no longer is (the user went to another
// window), when a step fails or when the typing is stopped, the rest is dropped and the keys still
// held are let go.
class PacedTyping {
public:
    using Clock = std::chrono::steady_clock;
    // Sends one step whole (its text pasted first, when it has any) or reports that it could not.
    using SendStep = std::function<bool(const DeliveryStep&)>;
    enum class State { Typing, Done, Stopped };

    // `pause` follows each step, `hold` instead each held one (a key pressed, not yet let go).
    PacedTyping(std::vector<DeliveryStep> steps, std::chrono::milliseconds pause,
                std::chrono::milliseconds hold = std::chrono::milliseconds(0))
        : steps_(std::move(steps)), pause_(pause), hold_(hold) {}

    // Steps to type after the ones queued, unless the typing has stopped.
    void Append(std::vector<DeliveryStep> more);
    // Sends the next step when its time has come (the window calls it at the start and whenever
    // its timer fires, early or late); Done once the pause after the last step has run out. The
    // pause counts from the moment the step has been sent, however long the sending took, so that
    // no two keys ever reach the system closer together than the pause.
    using Now = std::function<Clock::time_point()>;
    State Step(const Now& now, const SendStep& send, const std::function<bool()>& stillInFront);
    // When Step has something to do next.
    Clock::time_point Due() const { return due_; }
    // The step Step sends next; nothing once every step is sent or the typing has stopped.
    const DeliveryStep* Next() const { return state_ == State::Typing && next_ < steps_.size() ? &steps_[next_] : nullptr; }
    // Drops the rest and lets go of the keys held.
    void Stop(const SendKeyEvents& send);
    State state() const { return state_; }

private:
    std::vector<DeliveryStep> steps_;
    std::size_t next_ = 0;
    std::vector<KeyEvent> sent_;  // every key sent so far: what a stop has to let go of
    std::chrono::milliseconds pause_;
    std::chrono::milliseconds hold_;
    Clock::time_point due_{};  // the start of the clock: the first step is due at once
    State state_ = State::Typing;
};

}  // namespace ulmora
