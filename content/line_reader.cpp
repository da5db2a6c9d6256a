/*
 * Cuts the next line off the front of the unread bytes, as views into the caller's buffer, which
 * must outlive them. Each call moves rest_ past the line and its end, so an empty rest_ means
 * nothing is left.
 */
#include "content/line_reader.h"

namespace ulmora {

bool LineReader::Next(LineRead& line) {
    if (rest_.empty()) return false;
    const std::size_t cr = rest_.find('\r');
    if (cr == std::string_view::npos) {
        line = {rest_, {}};
        rest_ = {};
        return true;
    }
    const std::size_t endLength = (cr + 1 < rest_.size() && rest_[cr + 1] == '\n') ? 2 : 1;
    line = {rest_.substr(0, cr), rest_.substr(cr, endLength)};
    rest_.remove_prefix(cr + endLength);
    return true;
}

bool Utf16LineReader::Next(LineRead& line) {
    if (rest_.empty()) return false;
    const auto unitIs = [this](std::size_t at, char16_t unit) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        return bigEndian_ ? rest_[at] == high && rest_[at + 1] == low : rest_[at] == low && rest_[at + 1] == high;
    };
    // Clears the lowest bit, so 7 bytes give 6 and unitIs can read at + 1 without running past the
    // end.
    const std::size_t whole = rest_.size() & ~std::size_t{1};
    for (std::size_t at = 0; at < whole; at += 2) {
        if (!unitIs(at, u'\r')) continue;
        // Counted in bytes: 4 for CR LF, 2 for CR.
        const std::size_t endLength = (at + 2 < whole && unitIs(at + 2, u'\n')) ? 4 : 2;
        line = {rest_.substr(0, at), rest_.substr(at, endLength)};
        rest_.remove_prefix(at + endLength);
        return true;
    }
    line = {rest_, {}};
    rest_ = {};
    return true;
}

}  // namespace ulmora
