// What the fuzzers share: a check that stops the run on a fault, and a decoder for the ANSI code
// page that maps each byte to the character of the same number, so read lines compare with the file.
#pragma once

#include <cstdlib>
#include <string_view>

#include "engine/text.h"

namespace fuzz {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

inline ulmora::Text Widen(std::string_view bytes) {
    ulmora::Text text;
    for (unsigned char b : bytes) text.push_back(static_cast<char16_t>(b));
    return text;
}

}  // namespace fuzz
