#include "delivery/win32_line_intake.h"

#include "delivery/win32_send_keys.h"

namespace ulmora::win32 {
namespace {

// The markers are virtual keys that Windows leaves unassigned (0x97 to 0x9F): no keyboard has
// them, no program gives them a meaning, and they make no character.
constexpr WORD kFirstMarkerKey = 0x97;
static_assert(kFirstMarkerKey + LineIntake::kMarkers - 1 <= 0x9F);

}  // namespace

void TargetInputWatch::Start() {
    if (thread_ != nullptr) return;
    if (quit_ == nullptr) quit_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (read_ == nullptr) read_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (quit_ == nullptr || read_ == nullptr) return;
    ResetEvent(quit_);
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, &threadId_);
}

void TargetInputWatch::Shutdown() {
    Unwatch();
    if (thread_ != nullptr) {
        SetEvent(quit_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
        ready_ = false;
    }
    for (HANDLE* handle : {&quit_, &read_}) {
        if (*handle != nullptr) CloseHandle(*handle);
        *handle = nullptr;
    }
}

DWORD WINAPI TargetInputWatch::ThreadMain(void* param) {
    auto* self = static_cast<TargetInputWatch*>(param);
    // AttachThreadInput needs a message queue on both threads; the first call that looks at one
    // makes it.
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    self->ready_ = true;
    const HANDLE handles[] = {self->quit_, self->read_};
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        unsigned down = 0;
        for (int marker = 0; marker < LineIntake::kMarkers; ++marker)
            if (GetKeyState(kFirstMarkerKey + marker) < 0) down |= 1u << marker;
        self->markersDown_ = down;
    }
    return 0;
}

bool TargetInputWatch::Watch(WindowId target) {
    Unwatch();
    target_ = reinterpret_cast<HWND>(target);
    if (!ready_) return false;
    const DWORD targetThread = GetWindowThreadProcessId(target_, nullptr);
    if (targetThread == 0 || targetThread == threadId_) return false;
    // Sharing the input resets its key state: done before the line's first key, so that no key of
    // it is read with a state it was not typed with.
    if (!AttachThreadInput(threadId_, targetThread, TRUE)) return false;
    attachedTo_ = targetThread;
    markersDown_ = 0;
    SetEvent(read_);
    return true;
}

void TargetInputWatch::Unwatch() {
    if (attachedTo_ == 0) return;
    AttachThreadInput(threadId_, attachedTo_, FALSE);
    attachedTo_ = 0;
}

bool TargetInputWatch::SendMarker(int marker, bool press) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(kFirstMarkerKey + marker);
    input.ki.dwFlags = press ? 0 : KEYEVENTF_KEYUP;
    const bool sent = SendInput(1, &input, static_cast<int>(sizeof(INPUT))) == 1;
    if (sent && attachedTo_ != 0) SetEvent(read_);
    return sent;
}

bool TargetInputWatch::MarkerReadDown(int marker) {
    if (attachedTo_ == 0) return false;
    const bool down = ((markersDown_.load() >> marker) & 1u) != 0;
    SetEvent(read_);  // a fresh reading for the next look
    return down;
}

std::uint64_t TargetInputWatch::KeysHandedOver() { return KeyEventsQueued(); }

}  // namespace ulmora::win32
