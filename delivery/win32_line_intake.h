#pragma once
// The watch on what a target has read, on Windows: a thread of this program's own, with a message
// queue and no window, shares the target's input state (AttachThreadInput) from before a line's
// first key until the target has read its marker. The key state of a shared input changes as the
// target reads its key messages (GetKeyState), so the thread sees the marker go down and up when
// the target reads it, not when it is sent.
//
// The window's thread is never attached itself: with the input shared, an activation or a click in
// this program would wait for a target that is busy or hung. It asks the watching thread for a
// reading and takes the answer on a later step; nothing here waits.
#include <windows.h>

#include <atomic>
#include <cstdint>

#include "delivery/line_intake.h"

namespace ulmora::win32 {

class TargetInputWatch final : public IntakeWatch {
public:
    TargetInputWatch() = default;
    TargetInputWatch(const TargetInputWatch&) = delete;
    TargetInputWatch& operator=(const TargetInputWatch&) = delete;
    ~TargetInputWatch() override { Shutdown(); }

    // Starts the watching thread ahead of the first line: its message queue takes a moment to exist,
    // and a line that comes before it is not watched.
    void Start();
    // The window closes: the thread goes now.
    void Shutdown();

    // IntakeWatch
    bool Watch(WindowId target) override;
    void Unwatch() override;
    bool SendMarker(int marker, bool press) override;
    bool MarkerReadDown(int marker) override;
    bool TargetGone() override { return target_ != nullptr && !IsWindow(target_); }
    std::uint64_t KeysHandedOver() override;
    std::int64_t NowMs() override { return static_cast<std::int64_t>(GetTickCount64()); }

private:
    static DWORD WINAPI ThreadMain(void* param);

    HANDLE thread_ = nullptr;
    HANDLE quit_ = nullptr;
    HANDLE read_ = nullptr;  // a reading is asked for
    DWORD threadId_ = 0;
    DWORD attachedTo_ = 0;   // the target's thread while its input is shared
    HWND target_ = nullptr;
    std::atomic<bool> ready_{false};
    std::atomic<unsigned> markersDown_{0};  // the last reading, one bit a marker
};

}  // namespace ulmora::win32
