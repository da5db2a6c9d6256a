#pragma once
// Where a control sits in its top-level window, so that it can be found again in a later tick, in
// another window with the same title, or after the program was started again (handles change each
// time; the way down does not). The place is the way down from the top-level window: at each level
// the child's class name, how many children of that class come before it, and its control number.
// Going down, a child of the class with the same control number is taken when it is the only one
// (a control added before it does not move it); when none has that number any more the control is
// gone (the one now at its index is another); a control without a number, or with one that several
// share, is the one at the index.
// Its text form, for a 方案, is PlaceText's and PlaceFromText's.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/line_port.h"
#include "engine/target_place.h"
#include "engine/text.h"

namespace ulmora {

// The windows as the system holds them.
class WindowTree {
public:
    virtual ~WindowTree() = default;
    // The direct children of the window, in the system's order (z-order).
    virtual std::vector<WindowId> Children(WindowId parent) = 0;
    virtual Text ClassOf(WindowId window) = 0;
    virtual std::uint32_t IdOf(WindowId window) = 0;
    // The window's parent; no value for a top-level window.
    virtual std::optional<WindowId> ParentOf(WindowId window) = 0;
};

// The place of `control` inside `top` (which holds it, at any depth). No value when `control` is
// not inside `top`.
std::optional<ControlPlace> PlaceOf(WindowTree& tree, WindowId top, WindowId control);

// The control at the place in `top`; no value when a step finds no such child.
std::optional<WindowId> FindByPlace(WindowTree& tree, WindowId top, const ControlPlace& place);

}  // namespace ulmora
