#include "delivery/win32_send_keys.h"

#include <windows.h>

#include <new>
#include <optional>
#include <span>
#include <vector>

#include "delivery/key_events.h"
#include "delivery/key_string.h"
#include "delivery/win32_keyboard_layout.h"

namespace ulmora::win32 {
namespace {

// The layout of the thread that will read the keys: the foreground window's, not ours.
class ForegroundLayout : public KeyboardLayout {
public:
    ForegroundLayout() {
        DWORD thread = 0;
        // With no foreground window thread stays 0, which makes GetKeyboardLayout return the
        // calling thread's layout.
        if (HWND foreground = GetForegroundWindow()) thread = GetWindowThreadProcessId(foreground, nullptr);
        layout_ = GetKeyboardLayout(thread);
    }

    std::optional<KeyStroke> StrokeFor(char16_t unit) const override {
        std::optional<KeyStroke> stroke = LayoutStroke(layout_, unit);
        if (stroke) {
            // Caps Lock works on the cased letters only.
            const WCHAR c = static_cast<WCHAR>(unit);
            stroke->capsLockInverts = IsCharUpperW(c) || IsCharLowerW(c);
        }
        return stroke;
    }

    // The low bit is the toggle state; the high bit would tell whether the key is down.
    bool CapsLockOn() const override { return (GetKeyState(VK_CAPITAL) & 1) != 0; }

    HKL Handle() const { return layout_; }

private:
    HKL layout_ = nullptr;
};

std::uint64_t g_eventsQueued = 0;

INPUT ToInput(const KeyEvent& event, HKL layout) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    if (event.kind == KeyEvent::Kind::Unicode) {
        // KEYEVENTF_UNICODE requires a zero virtual key; the UTF-16 unit travels in wScan.
        input.ki.wVk = 0;
        input.ki.wScan = event.code;
        input.ki.dwFlags = KEYEVENTF_UNICODE;
    } else {
        input.ki.wVk = event.code;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyExW(event.code, MAPVK_VK_TO_VSC, layout));
        input.ki.dwFlags = event.extended ? KEYEVENTF_EXTENDEDKEY : 0;
    }
    if (event.keyUp) input.ki.dwFlags |= KEYEVENTF_KEYUP;
    return input;
}

}  // namespace

std::optional<std::vector<KeyEvent>> PlanKeyString(const ulmora::Text& keys, Delivery delivery) {
    try {
        // One layout object serves the whole string, so a change of foreground window during
        // planning cannot mix two layouts.
        const ForegroundLayout layout;
        return PlanKeyEvents(KeyActionsFor(keys), layout, delivery);
    } catch (const std::bad_alloc&) {
        return std::nullopt;  // a line with more keys than memory holds
    }
}

std::optional<std::vector<DeliveryStep>> PlanDeliverySteps(const ulmora::Text& keys, Delivery delivery) {
    try {
        const ForegroundLayout layout;
        return PlanDelivery(KeyActionsFor(keys), layout, delivery);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::vector<DeliveryStep>> PlanForegroundMessage(const MessageKeys& message, Delivery delivery,
                                                               std::uint32_t keyDelayMs, std::uint32_t keyHoldMs) {
    try {
        const ForegroundLayout layout;
        return PlanMessageSteps(message, layout, delivery, keyDelayMs, keyHoldMs);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool SendKeyEventsNow(std::span<const KeyEvent> events) {
    if (events.empty()) return true;
    try {
        const HKL layout = ForegroundLayout().Handle();
        std::vector<INPUT> inputs;
        inputs.reserve(events.size());
        for (const KeyEvent& event : events) inputs.push_back(ToInput(event, layout));
        const UINT count = static_cast<UINT>(inputs.size());
        const UINT queued = SendInput(count, inputs.data(), static_cast<int>(sizeof(INPUT)));
        g_eventsQueued += queued;
        return queued == count;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

std::uint64_t KeyEventsQueued() { return g_eventsQueued; }

bool SendKeyString(const ulmora::Text& keys, Delivery delivery) {
    const std::optional<std::vector<KeyEvent>> events = PlanKeyString(keys, delivery);
    if (!events) return false;
    // The window is noted once, before the first event, and the lambda compares against it so that
    // a change of foreground can be noticed.
    const HWND front = GetForegroundWindow();
    return SendEvents(*events, SendKeyEventsNow, [front] { return GetForegroundWindow() == front; });
}

}  // namespace ulmora::win32
