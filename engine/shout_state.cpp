#include "engine/shout_state.h"

#include <utility>

namespace ulmora {

bool ShoutState::AppendLine(Text line) {
    if (Full()) return false;
    ++LineCount;
    // The first line gives size 2, which also creates the unused element 0.
    ShoutLines.resize(static_cast<std::size_t>(LineCount) + 1);
    ShoutLines[static_cast<std::size_t>(LineCount)] = std::move(line);
    return true;
}

void AppendLines(ShoutState& state, std::vector<Text> lines) {
    if (!lines.empty()) state.ShoutLines.reserve(static_cast<std::size_t>(state.LineCount) + 1 + lines.size());
    for (Text& line : lines) {
        if (!state.AppendLine(std::move(line))) break;
    }
    state.ContentLoaded = true;
}

void ResetAtWindowLoad(ShoutState& state) {
    state.SendPosition = 0;
    state.ContentLoaded = false;
}

}  // namespace ulmora
