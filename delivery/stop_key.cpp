#include "delivery/stop_key.h"

namespace ulmora {

bool StopKeyFilter::Arm() {
    Phase expected = Phase::Draining;
    if (phase_.compare_exchange_strong(expected, Phase::Armed)) return true;
    if (expected == Phase::Armed) return true;
    // Idle: the hook's thread has retired (or is retiring) and a new hook will be installed.
    phase_.store(Phase::Armed);
    return false;
}

void StopKeyFilter::Disarm() {
    Phase expected = Phase::Armed;
    phase_.compare_exchange_strong(expected, Phase::Draining);
}

KeyVerdict StopKeyFilter::Decide(const WatchedKey& key) {
    // Keys that programs type, this one's {F10} among them, are never the person's stop.
    if (key.injected || key.virtualKey != kStopVirtualKey) return KeyVerdict::PassOn;
    if (!key.down) {
        if (!held_) return KeyVerdict::PassOn;
        held_ = false;
        return KeyVerdict::Swallow;
    }
    if (held_) return KeyVerdict::Swallow;  // auto-repeat of the press already taken
    if (phase_.load() != Phase::Armed) return KeyVerdict::PassOn;
    if (key.alreadyDown) {
        // The press that started the sending, still held: it neither stops it nor reaches the window.
        held_ = true;
        return KeyVerdict::Swallow;
    }
    held_ = true;
    return KeyVerdict::SwallowAndStop;
}

bool StopKeyFilter::TryRetire() {
    if (held_) return false;
    Phase expected = Phase::Draining;
    if (phase_.compare_exchange_strong(expected, Phase::Idle)) return true;
    return expected == Phase::Idle;
}

void StopKeyFilter::ForgetHeldKey() {
    if (phase_.load() == Phase::Draining) held_ = false;
}

void StopKeyFilter::Reset() {
    phase_.store(Phase::Idle);
    held_ = false;
}

}  // namespace ulmora
