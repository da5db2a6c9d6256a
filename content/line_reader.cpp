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

}  // namespace ulmora
