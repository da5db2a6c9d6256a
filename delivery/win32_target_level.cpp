#include "delivery/win32_target_level.h"

#include <vector>

#include "delivery/target_level.h"
#include "delivery/win32_integrity.h"
#include "targeting/win32_windows.h"

namespace ulmora::win32 {

TargetLevelCheck::TargetLevelCheck() : ownLevel_(OwnIntegrityLevel()) {}

bool TargetLevelCheck::Above(std::optional<std::uintptr_t> window, const Text& title) {
    if (!ownLevel_) return false;
    HWND handle = nullptr;
    if (window) {
        handle = reinterpret_cast<HWND>(*window);
    } else {
        const std::vector<std::uintptr_t> found = VisibleWindowsTitled(title);
        if (found.empty()) return false;  // the activation finds none either
        handle = reinterpret_cast<HWND>(found.front());
    }
    DWORD process = 0;
    GetWindowThreadProcessId(handle, &process);
    if (process == 0) return false;
    // The process is compared too, because the system can give a closed window's handle value to a
    // new one. An unreadable level is kept like a read one and not asked again.
    if (handle != lastWindow_ || process != lastProcess_) {
        lastWindow_ = handle;
        lastProcess_ = process;
        lastLevel_ = IntegrityLevelOfWindow(reinterpret_cast<std::uintptr_t>(handle));
    }
    return TargetAboveProgram(lastLevel_, ownLevel_);
}

}  // namespace ulmora::win32
