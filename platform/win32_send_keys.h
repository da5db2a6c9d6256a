#pragma once
// Typing a key string into the foreground window.
#include "engine/text.h"

namespace ulmora::win32 {

// Plans the keys of the string (typed literally when the syntax rejects it) for the foreground
// window's keyboard layout and queues them all with one SendInput call, so no other input can land
// in the middle of a line. False when fewer events were queued than planned, or the string could not
// be planned. An empty string queues nothing and succeeds.
bool SendKeyString(const ulmora::Text& keys);

}  // namespace ulmora::win32
