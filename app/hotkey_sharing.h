#pragma once
// The one hotkey shared by every Ulmora of the session. Only one program can hold a key combination
// with the system, so one Ulmora holds it and the others know which one; a press reaches the
// holder (or a sending Ulmora whose stop key saw it), which decides for all of them. When the
// holder ends, the others take the key over among themselves.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/hotkey.h"
#include "engine/text.h"

namespace ulmora {

// An Ulmora as a press sees it: itself, or another one that answered.
struct InstanceState {
    bool running = false;   // the sending runs
    bool ticked = false;    // 自动喊话 is ticked, with or without content
    bool canStart = false;  // it has content and a target
    // It runs at this program's integrity level or above. A program at a lower level must never
    // start or stop this one, so what it answers counts for nothing and it is sent nothing.
    bool trusted = true;
};

enum class PressCommand { None, Start, Stop };

// What one press does to each: when any trusted one is sending, every ticked one stops; otherwise
// every one that can start and is not running starts, as if its box were ticked. The others are
// left alone.
std::vector<PressCommand> DecidePress(std::span<const InstanceState> instances);

// Whether another Ulmora may take part: its level is known and not below this program's.
bool PeerTrusted(std::optional<std::uint32_t> peerLevel, std::optional<std::uint32_t> ownLevel);

// Another Ulmora, as the system side names it (its window).
using PeerId = std::uint64_t;

class HotkeyHoldPlatform {
public:
    virtual ~HotkeyHoldPlatform() = default;
    // Takes the combination with the system for this Ulmora, in place of the one it held; false
    // when some program (another Ulmora among them) holds it.
    virtual bool Register(const Hotkey& hotkey) = 0;
    // Lets go of the combination this Ulmora holds, if any.
    virtual void Unregister() = 0;
    // The other Ulmora that holds this combination, if one says so.
    virtual std::optional<PeerId> FindHolder(const Hotkey& hotkey) = 0;
    // HotkeyHold::HolderEnded is to come when that Ulmora ends, however it ends; a watch before
    // is dropped.
    virtual void WatchHolder(PeerId holder) = 0;
    virtual void StopWatching() = 0;
    // The notice beside 自动喊话.
    virtual void ShowNotice(const Text& text) = 0;
};

// Who holds the hotkey, from this Ulmora's side.
class HotkeyHold {
public:
    explicit HotkeyHold(HotkeyHoldPlatform& platform) : platform_(platform) {}

    // Once the window is shown: takes the stored key, or finds the Ulmora that has it. A key that
    // another program holds is said once, and the program goes on without it.
    void Begin(const Hotkey& stored);
    // The Ulmora that held the key has ended: take it over (another may be quicker; then watch it).
    void HolderEnded();
    // Another Ulmora chose a new key in its dialog and holds it now.
    void Changed(const Hotkey& hotkey);
    // The key chosen in this Ulmora's dialog: false when another program holds it (nothing has
    // changed then); true when it is now this Ulmora's or another Ulmora's, or none.
    bool Choose(const Hotkey& hotkey);
    // The program ends.
    void End();

    const Hotkey& Current() const { return current_; }
    bool Holding() const { return holding_; }

private:
    void Arrange(bool mayTell);
    void LetGo();

    HotkeyHoldPlatform& platform_;
    Hotkey current_;
    bool holding_ = false;
    std::optional<PeerId> holder_;  // the Ulmora watched while it holds the key
    bool told_ = false;
};

}  // namespace ulmora
