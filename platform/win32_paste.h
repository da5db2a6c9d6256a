#pragma once
// Delivering a line by pasting: each run of plain characters is put on the clipboard and pasted
// with Ctrl+V into the foreground window; keys go as keys, in order. What was on the clipboard is
// put back after the line.
#include "engine/shout_tick.h"
#include "engine/text.h"

namespace ulmora::win32 {

// Nothing when the clipboard stayed held by another program (nothing was typed then); Broken when
// a step could not be sent or the target did not take a paste in time.
Typed PasteKeyString(const ulmora::Text& keys);

}  // namespace ulmora::win32
