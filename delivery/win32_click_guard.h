#pragma once
// Reads the mouse state that ButtonHeldInProgram decides on.
#include "delivery/click_guard.h"

namespace ulmora::win32 {

PointerState ReadPointerState();

}  // namespace ulmora::win32
