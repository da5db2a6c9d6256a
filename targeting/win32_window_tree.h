#pragma once
// The windows as the system holds them, for finding a control by its place.
#include <cstdint>
#include <optional>
#include <vector>

#include "targeting/control_place.h"

namespace ulmora::win32 {

class SystemWindowTree final : public WindowTree {
public:
    std::vector<WindowId> Children(WindowId parent) override;
    Text ClassOf(WindowId window) override;
    std::uint32_t IdOf(WindowId window) override;
    std::optional<WindowId> ParentOf(WindowId window) override;
};

// The top-level window that holds the window (GetAncestor GA_ROOT); the window itself when it is
// one; 0 for 0.
std::uintptr_t TopLevelWindowOf(std::uintptr_t window);

// The place of the control in that top-level window; no value when it is not inside it.
std::optional<ControlPlace> ControlPlaceIn(std::uintptr_t top, std::uintptr_t control);

}  // namespace ulmora::win32
