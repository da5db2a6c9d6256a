#pragma once
// Splits the bytes of a content file into its lines. A line ends at CR LF or at a lone CR; a lone LF
// is an ordinary character of its line; a line end at the very end of the file starts no further
// line. LineReader works on bytes: no trail byte of a double-byte character in code page 936 is CR
// or LF, and in UTF-8 no byte of a longer sequence is either. Utf16LineReader does the same on
// 16-bit units.
#include <string_view>

namespace ulmora {

struct LineRead {
    std::string_view text;
    // CR LF, CR, or empty for a last line without a line end.
    std::string_view end;
};

class LineReader {
public:
    explicit LineReader(std::string_view bytes) : rest_(bytes) {}
    // The next line; false once no byte is left.
    bool Next(LineRead& line);

private:
    std::string_view rest_;
};

class Utf16LineReader {
public:
    // bytes: the UTF-16 text after its byte-order mark. An odd byte at the end belongs to the last
    // line.
    Utf16LineReader(std::string_view bytes, bool bigEndian) : rest_(bytes), bigEndian_(bigEndian) {}
    // The next line, its text and end as bytes; false once no byte is left.
    bool Next(LineRead& line);

private:
    std::string_view rest_;
    bool bigEndian_;
};

}  // namespace ulmora
