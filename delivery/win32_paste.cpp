#include "delivery/win32_paste.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "delivery/win32_clipboard.h"
#include "delivery/win32_send_keys.h"

namespace ulmora::win32 {
namespace {

// The clipboard's owner while a paste runs. The text is put there with delayed rendering, so the
// system asks this window for it the moment a program reads it: that request is how the paste is
// known to have reached the target before the clipboard is put back.
struct PasteOwner {
    HWND window = nullptr;
    ulmora::Text text;       // what the next request gets
    DWORD targetProcess = 0;
    bool targetTook = false;  // the target (or a reader that cannot be told apart) asked for it
    DWORD sequence = 0;       // the clipboard's sequence number after our own last change

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

PasteOwner g_owner;

HGLOBAL TextBlock(const ulmora::Text& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (!block) return nullptr;
    auto* to = static_cast<char16_t*>(GlobalLock(block));
    if (!to) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(to, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    return block;
}

LRESULT CALLBACK PasteOwner::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RENDERFORMAT) {
        if (wParam == CF_UNICODETEXT) {
            // The reader holds the clipboard open while it asks. A reader in another program than
            // the target (a clipboard history) gets the text too but does not count.
            DWORD reader = 0;
            if (HWND opener = GetOpenClipboardWindow()) GetWindowThreadProcessId(opener, &reader);
            if (reader == 0 || reader == g_owner.targetProcess) g_owner.targetTook = true;
            if (HGLOBAL block = TextBlock(g_owner.text)) {
                if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
            }
            g_owner.sequence = GetClipboardSequenceNumber();
        }
        return 0;
    }
    if (message == WM_RENDERALLFORMATS) return 0;  // at exit: the clipboard was put back already
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND OwnerWindow() {
    if (g_owner.window) return g_owner.window;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = PasteOwner::Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Ulmora.PasteOwner";
    RegisterClassW(&windowClass);
    g_owner.window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     windowClass.hInstance, nullptr);
    return g_owner.window;
}

// Handles the messages other threads send to this one (a render request) until `done` or the time
// is up; nothing posted is taken from the queue. Only for PasteKeyString.
template <typename Done>
bool WaitFor(Done done, ULONGLONG milliseconds) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    for (;;) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        const DWORD left = static_cast<DWORD>(deadline - now);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 10 ? left : 10, QS_SENDMESSAGE);
    }
}

bool SendSteps(const std::vector<KeyEvent>& keys) {
    const HWND front = GetForegroundWindow();
    return SendEvents(keys, SendKeyEventsNow, [front] { return GetForegroundWindow() == front; });
}

}  // namespace

Typed PasteSession::Begin() {
    const HWND owner = OwnerWindow();
    if (!owner) return Typed::Broken;
    if (!OpenClipboard(owner)) return Typed::Nothing;
    GetWindowThreadProcessId(GetForegroundWindow(), &g_owner.targetProcess);
    try {
        saved_.Save();
    } catch (const std::bad_alloc&) {
        CloseClipboard();  // nothing typed, the clipboard untouched
        return Typed::Broken;
    }
    begun_ = true;
    open_ = true;
    return Typed::Whole;
}

bool PasteSession::Send(const DeliveryStep& step) {
    if (!begun_) return false;
    try {
        if (!step.paste.empty()) {
            if (!open_ && !OpenClipboard(g_owner.window)) return false;
            open_ = true;
            if (g_owner.sequence != 0 && GetClipboardSequenceNumber() != g_owner.sequence) {
                copiedMeanwhile_ = true;
                return false;
            }
            EmptyClipboard();
            changed_ = true;
            g_owner.text = step.paste;
            g_owner.targetTook = false;
            SetClipboardData(CF_UNICODETEXT, nullptr);  // rendered when the target asks
            CloseClipboard();
            open_ = false;
            g_owner.sequence = GetClipboardSequenceNumber();
        }
        if (!SendSteps(step.keys)) return false;
        // Ctrl+V is queued to the target; nothing more goes, and the clipboard goes back, only
        // after it has read it (Ready).
        if (!step.paste.empty()) {
            awaitingTake_ = true;
            pastedAtMs_ = GetTickCount64();
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

PasteSession::Gate PasteSession::Ready(const DeliveryStep* next) {
    if (!begun_) return Gate::Broken;
    const ULONGLONG now = GetTickCount64();
    if (awaitingTake_) {
        // The target's request for the text is a message sent to this thread: the message loop
        // handles it meanwhile.
        if (!g_owner.targetTook) return now - pastedAtMs_ >= kPasteTakenWaitMs ? Gate::Broken : Gate::Wait;
        awaitingTake_ = false;
    }
    const bool wanted = next != nullptr ? !next->paste.empty() : changed_;
    if (wanted && !open_) {
        // The target holds the clipboard open while it reads; another program may hold it too.
        if (!OpenClipboard(g_owner.window)) {
            if (openWaitSinceMs_ == 0) openWaitSinceMs_ = now;
            const ULONGLONG allowed = next != nullptr ? kClipboardWaitMs : kPasteTakenWaitMs;
            return now - openWaitSinceMs_ >= allowed ? Gate::Broken : Gate::Wait;
        }
        open_ = true;
    }
    openWaitSinceMs_ = 0;
    return Gate::Go;
}

void PasteSession::Pause() {
    if (!open_) return;
    CloseClipboard();
    open_ = false;
    // From here on a change by someone else shows as a new sequence number.
    if (g_owner.sequence == 0) g_owner.sequence = GetClipboardSequenceNumber();
}

void PasteSession::End() {
    if (!begun_) return;
    begun_ = false;
    // The target holds the clipboard open while it reads; it is ours again once it has closed it.
    // What the user copied in the meantime stays.
    if (open_ || (changed_ && OpenClipboard(g_owner.window))) {
        if (changed_ && !copiedMeanwhile_ && (g_owner.sequence == 0 || GetClipboardSequenceNumber() == g_owner.sequence)) {
            EmptyClipboard();
            saved_.Restore();
        }
        CloseClipboard();
    }
    open_ = false;
    g_owner.text.clear();
    g_owner.sequence = 0;
}

Typed PasteKeyString(const ulmora::Text& keys) {
    const std::optional<std::vector<DeliveryStep>> steps = PlanDeliverySteps(keys, Delivery::Paste);
    if (!steps) return Typed::Broken;
    bool pastes = false;
    for (const DeliveryStep& step : *steps) pastes = pastes || !step.paste.empty();
    if (!pastes) {
        // Only keys (the Enter after a line): the clipboard is not touched.
        for (const DeliveryStep& step : *steps)
            if (!SendSteps(step.keys)) return Typed::Broken;
        return Typed::Whole;
    }

    PasteSession session;
    Typed begun = Typed::Nothing;
    WaitFor([&] { return (begun = session.Begin()) != Typed::Nothing; }, kClipboardWaitMs);
    if (begun != Typed::Whole) return begun;
    const auto ready = [&session](const DeliveryStep* next) {
        PasteSession::Gate gate = PasteSession::Gate::Wait;
        WaitFor([&] { return (gate = session.Ready(next)) != PasteSession::Gate::Wait; }, 2 * kPasteTakenWaitMs);
        return gate == PasteSession::Gate::Go;
    };
    for (const DeliveryStep& step : *steps) {
        if (!ready(&step) || !session.Send(step)) {
            ready(nullptr);
            session.End();
            return Typed::Broken;
        }
    }
    const bool taken = ready(nullptr);
    session.End();
    return taken ? Typed::Whole : Typed::Broken;
}

}  // namespace ulmora::win32
