/*
 * Finds a content file's encoding once, at construction, then hands out its lines through the
 * splitter that suits that encoding. Next decodes the line it takes, while Skip only moves past
 * it. Both draw on NextRaw, so they share one position and can be mixed.
 */
#include "content/content_lines.h"

namespace ulmora {

// format_ is declared first and so is initialised first; both splitters need its mark length.
ContentLineReader::ContentLineReader(std::string_view bytes, const AnsiDecoder& fromAnsi)
    : format_(DetectContentFormat(bytes)),
      fromAnsi_(fromAnsi),
      bytes_(bytes.substr(format_.markLength)),
      units_(bytes.substr(format_.markLength), format_.encoding == ContentEncoding::Utf16BE) {}

bool ContentLineReader::NextRaw(LineRead& line) {
    const bool utf16 = format_.encoding == ContentEncoding::Utf16LE || format_.encoding == ContentEncoding::Utf16BE;
    return utf16 ? units_.Next(line) : bytes_.Next(line);
}

bool ContentLineReader::Next(Text& line, bool& ended) {
    LineRead raw;
    if (!NextRaw(raw)) return false;
    ended = !raw.end.empty();
    switch (format_.encoding) {
        case ContentEncoding::Utf8:
            line = DecodeUtf8(raw.text);
            break;
        case ContentEncoding::Utf16LE:
        case ContentEncoding::Utf16BE:
            line = DecodeUtf16(raw.text, format_.encoding == ContentEncoding::Utf16BE);
            break;
        case ContentEncoding::Ansi:
            line = fromAnsi_(raw.text);
            break;
    }
    return true;
}

bool ContentLineReader::Skip() {
    LineRead raw;
    return NextRaw(raw);
}

}  // namespace ulmora
