#pragma once
// The lines of a content file, decoded one after another: the encoding comes from the bytes (see
// content_encoding.h), the line ends from line_reader.h. The loader of content files and the
// reader of 方案 files both take their lines from here, so a line means the same in both.
#include <functional>
#include <string_view>

#include "content/content_encoding.h"
#include "content/line_reader.h"
#include "engine/text.h"

namespace ulmora {

// Decodes bytes in the ANSI code page.
using AnsiDecoder = std::function<Text(std::string_view)>;

class ContentLineReader {
public:
    // `bytes` and `fromAnsi` must outlive the reader.
    ContentLineReader(std::string_view bytes, const AnsiDecoder& fromAnsi);

    // The next line, decoded; false once no line is left. `ended` tells whether a line end (CR LF
    // or CR) followed it: only the last line may have none.
    bool Next(Text& line, bool& ended);
    // Passes over the next line without decoding it; false once no line is left.
    bool Skip();

private:
    bool NextRaw(LineRead& line);

    ContentFormat format_;
    const AnsiDecoder& fromAnsi_;
    LineReader bytes_;
    Utf16LineReader units_;
};

}  // namespace ulmora
