#include "delivery/paced_typing.h"

#include <algorithm>
#include <utility>

namespace ulmora {
namespace {

bool IsModifier(const KeyEvent& e) {
    return e.kind == KeyEvent::Kind::VirtualKey && (e.code == vk::Shift || e.code == vk::Control || e.code == vk::Menu);
}

bool IsHighSurrogate(const KeyEvent& e) {
    return e.kind == KeyEvent::Kind::Unicode && e.code >= 0xD800 && e.code <= 0xDBFF;
}

bool IsLowSurrogate(const KeyEvent& e) {
    return e.kind == KeyEvent::Kind::Unicode && e.code >= 0xDC00 && e.code <= 0xDFFF;
}

// Splits the keys of one step where one key ends and the next begins. A key is whole once a key
// other than a modifier has been let go; the modifier releases after it still belong to it, and
// the next press (a modifier for the next key, or the key itself) begins the next step. The low
// half of a surrogate pair stays with its high half.
void SplitKeys(const std::vector<KeyEvent>& keys, std::vector<DeliveryStep>& out) {
    DeliveryStep current;
    bool whole = false;                 // current holds a key that has been let go
    const KeyEvent* lastKey = nullptr;  // that key's release
    for (const KeyEvent& e : keys) {
        const bool pairGoesOn = lastKey != nullptr && IsHighSurrogate(*lastKey) && IsLowSurrogate(e) && !e.keyUp;
        if (whole && !e.keyUp && !pairGoesOn) {
            out.push_back(std::move(current));
            current = DeliveryStep{};
            lastKey = nullptr;
            whole = false;
        }
        if (pairGoesOn) whole = false;
        current.keys.push_back(e);
        if (e.keyUp && !IsModifier(e)) {
            whole = true;
            lastKey = &e;
        }
    }
    if (!current.keys.empty()) out.push_back(std::move(current));
}

// Cuts one key's step after the last press of a key other than a modifier: the press stays down
// for the hold. A step with no such press (the releases that end a group) stays whole.
void HoldKey(DeliveryStep step, std::vector<DeliveryStep>& out) {
    std::size_t cut = 0;
    for (std::size_t i = 0; i < step.keys.size(); ++i)
        if (!step.keys[i].keyUp && !IsModifier(step.keys[i])) cut = i + 1;
    if (cut == 0 || cut == step.keys.size()) {
        out.push_back(std::move(step));
        return;
    }
    DeliveryStep press{Text{}, {step.keys.begin(), step.keys.begin() + static_cast<std::ptrdiff_t>(cut)}, true};
    DeliveryStep release{Text{}, {step.keys.begin() + static_cast<std::ptrdiff_t>(cut), step.keys.end()}, false};
    out.push_back(std::move(press));
    out.push_back(std::move(release));
}

}  // namespace

std::vector<DeliveryStep> PaceSteps(std::vector<DeliveryStep> planned, std::uint32_t keyDelayMs,
                                    std::uint32_t keyHoldMs) {
    if (keyDelayMs == 0 && keyHoldMs == 0) return planned;
    std::vector<DeliveryStep> paced;
    for (DeliveryStep& step : planned) {
        if (step.paste.empty()) {
            SplitKeys(step.keys, paced);
        } else {
            paced.push_back(std::move(step));  // the run and its Ctrl+V go together
        }
    }
    if (keyHoldMs == 0) return paced;
    std::vector<DeliveryStep> held;
    for (DeliveryStep& step : paced) {
        if (step.paste.empty()) {
            HoldKey(std::move(step), held);
        } else {
            held.push_back(std::move(step));
        }
    }
    return held;
}

void PacedTyping::Append(std::vector<DeliveryStep> more) {
    if (state_ == State::Stopped) return;
    for (DeliveryStep& step : more) steps_.push_back(std::move(step));
    if (next_ < steps_.size()) state_ = State::Typing;
}

PacedTyping::State PacedTyping::Step(const Now& now, const SendStep& send, const std::function<bool()>& stillInFront) {
    if (state_ != State::Typing || now() < due_) return state_;
    if (next_ == steps_.size()) {
        state_ = State::Done;  // the pause after the last step has run out
        return state_;
    }
    // Releases after a stop go out as a step of keys of their own.
    const SendKeyEvents sendKeys = [&send](std::span<const KeyEvent> keys) {
        return send(DeliveryStep{Text{}, std::vector<KeyEvent>(keys.begin(), keys.end())});
    };
    if (!stillInFront()) {
        Stop(sendKeys);
        return state_;
    }
    const DeliveryStep& step = steps_[next_++];
    if (!send(step)) {
        // A step taken only in part cannot be told apart, so every key it may have pressed is let
        // go; releasing a key that is up does nothing.
        for (const KeyEvent& e : step.keys)
            if (!e.keyUp) sent_.push_back(e);
        Stop(sendKeys);
        return state_;
    }
    sent_.insert(sent_.end(), step.keys.begin(), step.keys.end());
    due_ = now() + (step.held ? hold_ : std::max(pause_, step.pauseAfter));
    return state_;
}

void PacedTyping::Stop(const SendKeyEvents& send) {
    if (state_ == State::Stopped) return;
    const std::vector<KeyEvent> releases = ReleasesFor(sent_);
    if (!releases.empty()) send(releases);
    steps_.clear();
    next_ = 0;
    sent_.clear();
    state_ = State::Stopped;
}

}  // namespace ulmora
