#pragma once
// The start/stop hotkey with the system (RegisterHotKey) and its sharing among the Ulmoras of the
// session: each main window (class Ulmora.Speak_Form) answers and takes a few registered messages.
//
// Only what is sent at this program's integrity level or above counts. Windows keeps programs at a
// lower level from sending or posting these messages to this one, and nothing here opens that
// filter; an Ulmora below this one's level is neither asked nor told anything, and a message that
// names a window below it as its sender is dropped.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "app/hotkey.h"
#include "app/hotkey_sharing.h"

namespace ulmora::win32 {

// This Ulmora, as a press sees it and acts on it.
struct HotkeyInstance {
    std::function<InstanceState()> state;
    std::function<void()> start;  // as a tick of 自动喊话 would, when it has content and a target
    std::function<void()> stop;   // as an untick would
    std::function<void(const Text&)> notice;         // beside 自动喊话
    std::function<void(const Hotkey&)> keysChanged;  // the key in force now (for the stop key's watch)
};

class HotkeyOnScreen final : private HotkeyHoldPlatform {
public:
    HotkeyOnScreen() : hold_(*this) {}
    ~HotkeyOnScreen() override;
    HotkeyOnScreen(const HotkeyOnScreen&) = delete;
    HotkeyOnScreen& operator=(const HotkeyOnScreen&) = delete;

    // Remembers the window; no call to the system yet.
    void Attach(HWND window, HotkeyInstance instance);
    // Once the window is shown: reads the stored key and takes it, or learns which Ulmora has it.
    void Begin();
    const Hotkey& Current() const { return hold_.Current(); }

    // A press of the hotkey reached this Ulmora: it decides for every Ulmora that takes part.
    void Pressed();

    struct Choice {
        bool taken = false;   // another program holds it: nothing has changed
        bool stored = true;   // false: in force, but the registry refused it
    };
    // The key chosen in the dialog: taken, stored and made known to the other Ulmoras.
    Choice Choose(const Hotkey& hotkey);

    // WM_HOTKEY and the registered messages: true when it was one of them, with its answer.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The window closes: the key goes, and an Ulmora watching this one takes it over.
    void End();

private:
    // HotkeyHoldPlatform
    bool Register(const Hotkey& hotkey) override;
    void Unregister() override;
    std::optional<PeerId> FindHolder(const Hotkey& hotkey) override;
    void WatchHolder(PeerId holder) override;
    void StopWatching() override;
    void ShowNotice(const Text& text) override { instance_.notice(text); }

    static void CALLBACK HolderEndedCallback(void* context, BOOLEAN timedOut);
    LRESULT StateAnswer();
    bool FromTrustedUlmora(LPARAM sender) const;

    HotkeyHold hold_;
    HWND window_ = nullptr;
    HotkeyInstance instance_;
    std::optional<std::uint32_t> ownLevel_;
    int heldId_ = 0;  // the id the key is registered under (1 or 2), 0 when none
    HANDLE holderProcess_ = nullptr;
    HANDLE wait_ = nullptr;
    std::uintptr_t watchSerial_ = 0;
};

}  // namespace ulmora::win32
