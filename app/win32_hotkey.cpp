#include "app/win32_hotkey.h"

#include <vector>

#include "delivery/win32_integrity.h"
#include "targeting/win32_windows.h"
#include "platform/win32_settings.h"

namespace ulmora::win32 {
namespace {

// Asked (sent) of an Ulmora: its state, and the key it holds (StateBits).
UINT g_state = 0;
// Posted to an Ulmora: wParam kStart or kStop, lParam the sender's window.
UINT g_command = 0;
// Posted to every Ulmora when one chose a new key (and holds it): wParam the key's stored value,
// lParam the sender's window.
UINT g_changed = 0;
// Posted by the watch on the holder to this Ulmora's own window: wParam the watch's serial.
UINT g_holderGone = 0;

constexpr WPARAM kStart = 1;
constexpr WPARAM kStop = 2;

// The answer to g_state: the low bits the state, the high word the key held.
constexpr LRESULT kRunning = 0x1;
constexpr LRESULT kTicked = 0x2;
constexpr LRESULT kCanStart = 0x4;
constexpr LRESULT kHolds = 0x8;
// The answer of an Ulmora of this kind, so that no other window's reply to an unknown message reads as one.
constexpr LRESULT kAnswered = 0x80;

// A busy Ulmora (a line on its way, a dialog opening) answers within this; one that does not is
// left out of the press.
constexpr UINT kAnswerMs = 500;

std::vector<HWND> OtherUlmoras(HWND own) {
    std::vector<HWND> windows;
    for (HWND window = FindWindowExW(nullptr, nullptr, kMainWindowClass, nullptr); window;
         window = FindWindowExW(nullptr, window, kMainWindowClass, nullptr))
        if (window != own) windows.push_back(window);
    return windows;
}

std::optional<LRESULT> Ask(HWND window) {
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, g_state, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, kAnswerMs, &answer)) return std::nullopt;
    const auto bits = static_cast<LRESULT>(answer);
    if ((bits & kAnswered) == 0) return std::nullopt;
    return bits;
}

}  // namespace

HotkeyOnScreen::~HotkeyOnScreen() { StopWatching(); }

void HotkeyOnScreen::Attach(HWND window, HotkeyInstance instance) {
    window_ = window;
    instance_ = std::move(instance);
}

void HotkeyOnScreen::Begin() {
    g_state = RegisterWindowMessageW(L"Ulmora.Hotkey.State");
    g_command = RegisterWindowMessageW(L"Ulmora.Hotkey.Command");
    g_changed = RegisterWindowMessageW(L"Ulmora.Hotkey.Changed");
    g_holderGone = RegisterWindowMessageW(L"Ulmora.Hotkey.HolderGone");
    ownLevel_ = OwnIntegrityLevel();
    RegistrySettingsStore store;
    hold_.Begin(LoadHotkey(store));
    instance_.keysChanged(hold_.Current());
}

void HotkeyOnScreen::Pressed() {
    std::vector<HWND> peers;
    std::vector<InstanceState> states{instance_.state()};
    for (HWND peer : OtherUlmoras(window_)) {
        if (!PeerTrusted(IntegrityLevelOfWindow(reinterpret_cast<std::uintptr_t>(peer)), ownLevel_)) continue;
        const std::optional<LRESULT> answer = Ask(peer);
        if (!answer) continue;  // hung or gone: left alone
        peers.push_back(peer);
        states.push_back({(*answer & kRunning) != 0, (*answer & kTicked) != 0, (*answer & kCanStart) != 0, true});
    }
    const std::vector<PressCommand> commands = DecidePress(states);
    // The others first: this one's own start may open a message box (a bad interval).
    for (std::size_t i = 0; i < peers.size(); ++i) {
        const PressCommand command = commands[i + 1];
        if (command != PressCommand::None)
            PostMessageW(peers[i], g_command, command == PressCommand::Start ? kStart : kStop,
                         reinterpret_cast<LPARAM>(window_));
    }
    if (commands[0] == PressCommand::Start) instance_.start();
    if (commands[0] == PressCommand::Stop) instance_.stop();
}

HotkeyOnScreen::Choice HotkeyOnScreen::Choose(const Hotkey& hotkey) {
    const Hotkey before = hold_.Current();
    Choice choice;
    if (!hold_.Choose(hotkey)) {
        choice.taken = true;
        return choice;
    }
    RegistrySettingsStore store;
    if (LoadHotkey(store).Value() != hotkey.Value()) choice.stored = SaveHotkey(hotkey, store);
    if (before.Value() != hotkey.Value()) {
        for (HWND peer : OtherUlmoras(window_))
            PostMessageW(peer, g_changed, hotkey.Value(), reinterpret_cast<LPARAM>(window_));
    }
    instance_.keysChanged(hold_.Current());
    return choice;
}

bool HotkeyOnScreen::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (message == WM_HOTKEY) {
        if (heldId_ == 0 || static_cast<int>(wParam) != heldId_) return false;
        Pressed();
        return true;
    }
    if (message == 0 || g_state == 0) return false;
    if (message == g_state) {
        result = StateAnswer();
        return true;
    }
    if (message == g_command) {
        if (!FromTrustedUlmora(lParam)) return true;
        if (wParam == kStart) {
            const InstanceState state = instance_.state();
            if (!state.running && state.canStart) instance_.start();
        } else if (wParam == kStop) {
            instance_.stop();
        }
        return true;
    }
    if (message == g_changed) {
        if (!FromTrustedUlmora(lParam)) return true;
        if (const std::optional<Hotkey> hotkey = HotkeyFromValue(static_cast<std::uint32_t>(wParam))) {
            hold_.Changed(*hotkey);
            instance_.keysChanged(hold_.Current());
        }
        return true;
    }
    if (message == g_holderGone) {
        if (wParam == watchSerial_ && wait_ != nullptr) hold_.HolderEnded();
        return true;
    }
    return false;
}

void HotkeyOnScreen::End() { hold_.End(); }

LRESULT HotkeyOnScreen::StateAnswer() {
    const InstanceState state = instance_.state();
    LRESULT bits = kAnswered;
    if (state.running) bits |= kRunning;
    if (state.ticked) bits |= kTicked;
    if (state.canStart) bits |= kCanStart;
    if (hold_.Holding()) bits |= kHolds | static_cast<LRESULT>(hold_.Current().Value()) << 16;
    return bits;
}

bool HotkeyOnScreen::FromTrustedUlmora(LPARAM sender) const {
    HWND window = reinterpret_cast<HWND>(sender);
    if (window == window_) return true;
    wchar_t name[64] = {};
    if (!IsWindow(window) || GetClassNameW(window, name, 64) == 0 || lstrcmpW(name, kMainWindowClass) != 0) return false;
    return PeerTrusted(IntegrityLevelOfWindow(reinterpret_cast<std::uintptr_t>(window)), ownLevel_);
}

bool HotkeyOnScreen::Register(const Hotkey& hotkey) {
    const int id = heldId_ == 1 ? 2 : 1;
    const UINT modifiers = SystemModifiers(hotkey);
    // Held down, the key starts and stops once, not on every repeat.
    BOOL registered = RegisterHotKey(window_, id, modifiers | MOD_NOREPEAT, hotkey.virtualKey);
    if (!registered && GetLastError() != ERROR_HOTKEY_ALREADY_REGISTERED)
        registered = RegisterHotKey(window_, id, modifiers, hotkey.virtualKey);
    if (!registered) return false;
    if (heldId_ != 0) UnregisterHotKey(window_, heldId_);
    heldId_ = id;
    return true;
}

void HotkeyOnScreen::Unregister() {
    if (heldId_ != 0) UnregisterHotKey(window_, heldId_);
    heldId_ = 0;
}

std::optional<PeerId> HotkeyOnScreen::FindHolder(const Hotkey& hotkey) {
    // Any Ulmora that says it holds the key, whatever its level: this one only waits for it to end.
    for (HWND peer : OtherUlmoras(window_)) {
        const std::optional<LRESULT> answer = Ask(peer);
        if (answer && (*answer & kHolds) && static_cast<std::uint32_t>(*answer >> 16 & 0xFFFF) == hotkey.Value())
            return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer));
    }
    return std::nullopt;
}

void HotkeyOnScreen::WatchHolder(PeerId holder) {
    StopWatching();
    DWORD process = 0;
    GetWindowThreadProcessId(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(holder)), &process);
    // Its process, not its window: an Ulmora that ends in any way, its window closed or the
    // program killed, is over when the process is.
    holderProcess_ = process ? OpenProcess(SYNCHRONIZE, FALSE, process) : nullptr;
    if (!holderProcess_) return;
    ++watchSerial_;
    if (!RegisterWaitForSingleObject(&wait_, holderProcess_, HolderEndedCallback, this, INFINITE,
                                     WT_EXECUTEONLYONCE)) {
        wait_ = nullptr;
        CloseHandle(holderProcess_);
        holderProcess_ = nullptr;
    }
}

void HotkeyOnScreen::StopWatching() {
    if (wait_) UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);  // returns once no callback runs
    wait_ = nullptr;
    if (holderProcess_) CloseHandle(holderProcess_);
    holderProcess_ = nullptr;
}

void CALLBACK HotkeyOnScreen::HolderEndedCallback(void* context, BOOLEAN) {
    // A thread of the system's pool: only a message to the window, which handles it in its turn.
    auto* self = static_cast<HotkeyOnScreen*>(context);
    PostMessageW(self->window_, g_holderGone, self->watchSerial_, 0);
}

}  // namespace ulmora::win32
