#include "app/hotkey_sharing.h"

#include <algorithm>

namespace ulmora {

std::vector<PressCommand> DecidePress(std::span<const InstanceState> instances) {
    const bool anyRunning =
        std::any_of(instances.begin(), instances.end(), [](const InstanceState& s) { return s.trusted && s.running; });
    std::vector<PressCommand> commands;
    commands.reserve(instances.size());
    for (const InstanceState& s : instances) {
        PressCommand command = PressCommand::None;
        if (!s.trusted)
            command = PressCommand::None;
        else if (anyRunning)
            command = s.running || s.ticked ? PressCommand::Stop : PressCommand::None;
        else if (s.canStart)
            command = PressCommand::Start;
        commands.push_back(command);
    }
    return commands;
}

bool PeerTrusted(std::optional<std::uint32_t> peerLevel, std::optional<std::uint32_t> ownLevel) {
    return peerLevel && ownLevel && *peerLevel >= *ownLevel;
}

void HotkeyHold::Begin(const Hotkey& stored) {
    current_ = stored;
    Arrange(true);
}

void HotkeyHold::HolderEnded() { Arrange(false); }

void HotkeyHold::Changed(const Hotkey& hotkey) {
    if (hotkey == current_ && (holding_ || holder_)) return;
    LetGo();
    current_ = hotkey;
    Arrange(false);
}

bool HotkeyHold::Choose(const Hotkey& hotkey) {
    if (hotkey.None()) {
        LetGo();
        current_ = hotkey;
        return true;
    }
    if (hotkey == current_ && (holding_ || holder_)) return true;
    // Taken in place of the key held now, which stays held should the new one be refused.
    if (platform_.Register(hotkey)) {
        if (holder_) platform_.StopWatching();
        holder_.reset();
        holding_ = true;
        current_ = hotkey;
        return true;
    }
    // Held by another Ulmora: the key it has had all along (this one could not get it at its start).
    if (const std::optional<PeerId> holder = platform_.FindHolder(hotkey)) {
        LetGo();
        current_ = hotkey;
        holder_ = holder;
        platform_.WatchHolder(*holder);
        return true;
    }
    return false;
}

void HotkeyHold::End() { LetGo(); }

void HotkeyHold::Arrange(bool mayTell) {
    if (holding_ || current_.None()) return;
    if (holder_) {
        platform_.StopWatching();
        holder_.reset();
    }
    if (platform_.Register(current_)) {
        holding_ = true;
        return;
    }
    if (const std::optional<PeerId> holder = platform_.FindHolder(current_)) {
        holder_ = holder;
        platform_.WatchHolder(*holder);
        return;
    }
    if (mayTell && !told_) {
        told_ = true;
        platform_.ShowNotice(HotkeyTakenNotice(current_));
    }
}

void HotkeyHold::LetGo() {
    if (holding_) platform_.Unregister();
    holding_ = false;
    if (holder_) platform_.StopWatching();
    holder_.reset();
}

}  // namespace ulmora
