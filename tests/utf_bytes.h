// Text written out as the bytes of a UTF-8 or UTF-16 file, for tests that build content files.
#pragma once

#include <string>

#include "content/content_encoding.h"
#include "engine/text.h"

namespace ulmora::testing {

// UTF-8 of UTF-16 text, as the program writes it; a surrogate pair becomes one four-byte sequence.
inline std::string Utf8Bytes(TextView text) { return EncodeUtf8(text); }

// The UTF-16 code units of the text in the given byte order.
inline std::string Utf16Bytes(TextView text, bool bigEndian) {
    std::string out;
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

}  // namespace ulmora::testing
