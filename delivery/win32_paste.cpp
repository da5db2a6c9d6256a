#include "delivery/win32_paste.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "delivery/clipboard_formats.h"
#include "delivery/paste_handover.h"
#include "delivery/win32_clipboard.h"
#include "delivery/win32_send_keys.h"

namespace ulmora::win32 {
namespace {

// The clipboard's owner while a paste runs. The text is put there with delayed rendering, so the
// system asks this window for it the moment a program reads it, with the reader holding the
// clipboard open: its window tells its process, and the hand-over decides whether it gets the text.
struct PasteOwner {
    HWND window = nullptr;
    ulmora::Text text;        // what the target's request gets
    std::vector<ProcessId> targetProcesses;  // of the window in front and the windows inside it
    PasteHandOver handOver;   // who gets it, and whether the target took it
    DWORD sequence = 0;       // before our first change: the clipboard's sequence number when let go
    ULONGLONG askedAtMs = 0;  // when a reader last asked for the text

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

PasteOwner g_owner;

HGLOBAL MemoryBlock(const void* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return nullptr;
    void* to = GlobalLock(block);
    if (!to) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(to, data, size);
    GlobalUnlock(block);
    return block;
}

HGLOBAL TextBlock(const ulmora::Text& text) { return MemoryBlock(text.c_str(), (text.size() + 1) * sizeof(char16_t)); }

// With the clipboard open and emptied: the marks that keep histories and the cloud clipboard away.
void PutNotForHistoryMarks() {
    for (const ClipboardMark& mark : kNotForHistoryMarks) {
        const UINT format = RegisterClipboardFormatW(reinterpret_cast<const wchar_t*>(mark.name));
        const DWORD value = mark.value;
        HGLOBAL block = format != 0 ? MemoryBlock(&value, sizeof value) : nullptr;
        if (block && !SetClipboardData(format, block)) GlobalFree(block);
    }
}

LRESULT CALLBACK PasteOwner::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_RENDERFORMAT) {
        if (wParam == CF_UNICODETEXT) {
            // A reader that opened the clipboard without a window leaves the process unknown (0).
            DWORD reader = 0;
            if (HWND opener = GetOpenClipboardWindow()) GetWindowThreadProcessId(opener, &reader);
            g_owner.askedAtMs = GetTickCount64();
            // Whoever is refused gets nothing, and the text stays on offer for the target.
            if (g_owner.handOver.Asked(reader)) {
                if (HGLOBAL block = TextBlock(g_owner.text)) {
                    if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
                }
            }
        }
        return 0;
    }
    if (message == WM_RENDERALLFORMATS) return 0;  // at exit: the clipboard was put back already
    return DefWindowProcW(window, message, wParam, lParam);
}

void AddProcessOf(HWND window, std::vector<ProcessId>& processes) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != 0 && std::find(processes.begin(), processes.end(), process) == processes.end())
        processes.push_back(process);
}

BOOL CALLBACK AddChildProcess(HWND child, LPARAM processes) {
    AddProcessOf(child, *reinterpret_cast<std::vector<ProcessId>*>(processes));
    return TRUE;
}

// The processes of `window` and of every window inside it.
std::vector<ProcessId> ProcessesOf(HWND window) {
    std::vector<ProcessId> processes;
    if (window == nullptr) return processes;
    AddProcessOf(window, processes);
    EnumChildWindows(window, AddChildProcess, reinterpret_cast<LPARAM>(&processes));
    return processes;
}

// Where the caret of `thread` is: its window and its rectangle; no window when it shows none.
struct Caret {
    HWND window = nullptr;
    RECT rect{};
};

Caret CaretOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (thread == 0 || !GetGUIThreadInfo(thread, &info)) return {};
    return {info.hwndCaret, info.rcCaret};
}

CaretSign CaretSince(const Caret& before, DWORD thread) {
    if (before.window == nullptr) return CaretSign::Unseen;
    const Caret now = CaretOf(thread);
    const bool still = now.window == before.window && EqualRect(&now.rect, &before.rect);
    return still ? CaretSign::Still : CaretSign::Moved;
}

bool OursNow() { return g_owner.window != nullptr && GetClipboardOwner() == g_owner.window; }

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

void ForgetUnreadPastes() { g_owner.handOver.Reset(); }

Typed PasteSession::Begin() {
    const HWND owner = OwnerWindow();
    if (!owner) return Typed::Broken;
    if (!OpenClipboard(owner)) return Typed::Nothing;
    try {
        g_owner.targetProcesses = ProcessesOf(GetForegroundWindow());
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
    if (!step.paste.empty()) {
        if (!offered_) return false;
        offered_ = false;
        // Someone copied during the settle: their text is what a Ctrl+V would paste now.
        if (!OursNow()) {
            copiedMeanwhile_ = true;
            return false;
        }
        g_owner.handOver.Pasted();
        // Where the target's caret is before its Ctrl+V: a read nobody can tell is the target's
        // counts once the caret has moved.
        caretThread_ = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
        const Caret caret = CaretOf(caretThread_);
        caretWindow_ = caret.window;
        caretRect_ = caret.rect;
    }
    if (!SendSteps(step.keys)) return false;
    // Ctrl+V is queued to the target; nothing more goes, and the clipboard goes back, only after
    // it has read the text (Ready).
    if (!step.paste.empty()) {
        awaitingTake_ = true;
        pastedAtMs_ = GetTickCount64();
    }
    return true;
}

PasteSession::Gate PasteSession::Ready(const DeliveryStep* next) {
    if (!begun_) return Gate::Broken;
    const ULONGLONG now = GetTickCount64();
    if (awaitingTake_) {
        // The target's request for the text is a message sent to this thread: the message loop
        // handles it meanwhile.
        const CaretSign caret = CaretSince(Caret{caretWindow_, caretRect_}, caretThread_);
        const PasteRead read = g_owner.handOver.Read(caret, now - pastedAtMs_ >= kPasteTakenWaitMs);
        if (read == PasteRead::Waiting) return Gate::Wait;
        awaitingTake_ = false;
        if (read == PasteRead::NotTaken) {
            // Not read: nobody gets the text from here on, so a Ctrl+V the target handles late
            // pastes nothing, and the person's clipboard may come back.
            takesNoPaste_ = g_owner.handOver.GiveUp();
            return Gate::Broken;
        }
        // Read by a program that could not be told, and nothing shows where the text went: it stays
        // until the target's time to read it is over, in case it was not the target.
        if (g_owner.handOver.Unconfirmed() && caret == CaretSign::Unseen)
            keepTextUntilMs_ = pastedAtMs_ + kPasteTakenWaitMs;
    }
    const bool offer = next != nullptr && !next->paste.empty();
    if (offer && offered_ && !g_owner.handOver.ReadBeforePaste()) {
        const ULONGLONG askedAt = std::max(g_owner.askedAtMs, offeredAtMs_);
        const bool settled = OfferSettled(now - offeredAtMs_, now - askedAt, GetOpenClipboardWindow() != nullptr);
        return settled ? Gate::Go : Gate::Wait;
    }
    const bool wanted = next != nullptr ? offer : changed_;
    if (wanted && now < keepTextUntilMs_) return Gate::Wait;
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
    if (!offer) return Gate::Go;
    // What someone else put on the clipboard during the line stays there.
    const bool theirs = changed_ ? !OursNow() : g_owner.sequence != 0 && GetClipboardSequenceNumber() != g_owner.sequence;
    if (theirs) {
        copiedMeanwhile_ = true;
        return Gate::Broken;
    }
    try {
        g_owner.text = next->paste;
        g_owner.handOver.Offer(g_owner.targetProcesses);
    } catch (const std::bad_alloc&) {
        return Gate::Broken;
    }
    EmptyClipboard();
    changed_ = true;
    SetClipboardData(CF_UNICODETEXT, nullptr);  // rendered when the target asks
    PutNotForHistoryMarks();
    CloseClipboard();
    open_ = false;
    offered_ = true;
    offeredAtMs_ = now;
    return Gate::Wait;
}

void PasteSession::Pause() {
    if (!open_) return;
    CloseClipboard();
    open_ = false;
    // Until our first change, a change by someone else shows as a new sequence number; after it,
    // as a new owner.
    if (!changed_ && g_owner.sequence == 0) g_owner.sequence = GetClipboardSequenceNumber();
}

void PasteSession::End() {
    if (!begun_) return;
    begun_ = false;
    // The target holds the clipboard open while it reads; it is ours again once it has closed it.
    // What the user copied in the meantime stays.
    if (open_ || (changed_ && OpenClipboard(g_owner.window))) {
        if (changed_ && !copiedMeanwhile_ && OursNow()) {
            EmptyClipboard();
            saved_.Restore();
        }
        CloseClipboard();
    }
    open_ = false;
    offered_ = false;
    awaitingTake_ = false;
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
