#pragma once
// Which encoding a content file is written in, and decoding UTF-8 and UTF-16 lines. A file that
// starts with a byte-order mark is read in the mark's encoding; a file without one whose bytes are
// all well-formed UTF-8, with at least one character outside ASCII, is read as UTF-8 (what Notepad
// saves today); every other file is read in the ANSI code page.
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/text.h"

namespace ulmora {

enum class ContentEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct ContentFormat {
    ContentEncoding encoding = ContentEncoding::Ansi;
    // Bytes of the byte-order mark at the start; they belong to no line.
    std::size_t markLength = 0;
};

ContentFormat DetectContentFormat(std::string_view bytes);

// True when every byte is part of a well-formed UTF-8 sequence: no overlong form, no surrogate,
// nothing above U+10FFFF, no sequence cut short.
bool IsWellFormedUtf8(std::string_view bytes);

// UTF-8 -> UTF-16. Each maximal part of an ill-formed sequence becomes one U+FFFD; the rest decodes
// as usual.
Text DecodeUtf8(std::string_view bytes);

// UTF-16 -> UTF-8, without a byte-order mark. A surrogate without its partner, which UTF-8 cannot
// hold, becomes U+FFFD.
std::string EncodeUtf8(TextView text);

// UTF-16 in the given byte order -> UTF-16. A surrogate without its partner and an odd byte at the
// end each become U+FFFD.
Text DecodeUtf16(std::string_view bytes, bool bigEndian);

}  // namespace ulmora
