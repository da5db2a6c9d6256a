#pragma once
// Splits the bytes of a content file into its lines. A line ends at CR LF or at a lone CR; a lone LF
// is an ordinary character of its line; a line end at the very end of the file starts no further
// line. Splitting works on bytes: no trail byte of a double-byte character in code page 936 is CR
// or LF.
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

}  // namespace ulmora
