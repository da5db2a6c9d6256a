#pragma once
// Text crosses every system boundary in the ANSI code page; inside the program it is UTF-16.
#include <string>
#include <string_view>

#include "engine/text.h"

namespace ulmora::win32 {

// UTF-16 -> ANSI code page (CP_ACP). Characters the code page lacks become its default character.
std::string ToAnsi(TextView text);

// ANSI code page -> UTF-16. Bytes that start no valid character become U+FFFD and the rest decodes
// as usual; the conversion never fails.
Text FromAnsi(std::string_view ansi);

}  // namespace ulmora::win32
