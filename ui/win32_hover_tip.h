#pragma once
// A plain tooltip: a short text shown while the pointer rests on a control.
#include <windows.h>

#include "engine/text.h"

namespace ulmora::win32 {

// Returns the tooltip window (owned by `owner`, destroyed with it), or nullptr when it could not
// be made; the control works the same without it. Lines of the text are separated by CR LF.
HWND AddHoverTip(HWND owner, HWND control, const Text& text);

// Replaces the text of the tip that AddHoverTip made for `control` (also while it is shown).
void SetHoverTipText(HWND tip, HWND owner, HWND control, const Text& text);

}  // namespace ulmora::win32
