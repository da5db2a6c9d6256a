#pragma once
// Asks, before a line, whether the window that would get it runs above this program.
#include <windows.h>

#include <cstdint>
#include <optional>

#include "engine/text.h"

namespace ulmora::win32 {

class TargetLevelCheck {
public:
    TargetLevelCheck();
    // `window`, or the first visible window with the title, runs at a higher integrity level than
    // this program. False when either level cannot be read.
    bool Above(std::optional<std::uintptr_t> window, const Text& title);

private:
    std::optional<std::uint32_t> ownLevel_;
    // A process keeps its level for life: the last window's is asked again only when the window
    // or its process changed.
    HWND lastWindow_ = nullptr;
    DWORD lastProcess_ = 0;
    std::optional<std::uint32_t> lastLevel_;
};

}  // namespace ulmora::win32
