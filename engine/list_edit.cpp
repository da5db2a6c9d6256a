#include "engine/list_edit.h"

#include <algorithm>
#include <string>
#include <utility>

namespace ulmora {
namespace {

// Keeps the numbers 1..lineCount, sorted and without repeats.
std::vector<int> Normalised(std::vector<int> lines, int lineCount) {
    std::erase_if(lines, [lineCount](int line) { return line < 1 || line > lineCount; });
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

}  // namespace

void RemoveLines(ShoutState& state, std::vector<int> lines) {
    lines = Normalised(std::move(lines), state.LineCount);
    if (lines.empty()) return;
    const int lastSent = state.SendPosition;
    const bool lineAfterLastSentWasHeld = lastSent < state.LineCount;

    // Close the gaps in place: moving a line never throws, so the state is never half changed.
    int kept = 0;
    int keptUpToLastSent = 0;
    std::size_t next = 0;
    for (int line = 1; line <= state.LineCount; ++line) {
        if (next < lines.size() && lines[next] == line) {
            ++next;
            continue;
        }
        ++kept;
        if (line <= lastSent) ++keptUpToLastSent;
        if (kept != line) state.ShoutLines[static_cast<std::size_t>(kept)] = std::move(state.ShoutLines[static_cast<std::size_t>(line)]);
    }
    if (kept == 0) {
        std::vector<Text>().swap(state.ShoutLines);
    } else {
        state.ShoutLines.resize(static_cast<std::size_t>(kept) + 1);
    }
    state.LineCount = static_cast<std::int16_t>(kept);

    // The next sequential tick sends line SendPosition + 1: the first line left after the one sent
    // last. If lines followed it and all of them are gone, the round starts again at line 1; if it
    // was the last line anyway, the round ends as it would have.
    const bool lineLeftAfterLastSent = keptUpToLastSent < kept;
    if (lineLeftAfterLastSent || !lineAfterLastSentWasHeld) {
        state.SendPosition = static_cast<std::int16_t>(keptUpToLastSent);
    } else {
        state.SendPosition = 0;
    }
}

std::vector<int> DeleteSelectedLines(ShoutState& state, const std::vector<int>& selectedItems) {
    std::vector<int> lines;
    lines.reserve(selectedItems.size());
    for (int item : selectedItems)
        if (item >= 0 && item < state.LineCount) lines.push_back(item + 1);
    lines = Normalised(std::move(lines), state.LineCount);
    if (lines.empty()) return {};
    std::vector<int> items;
    items.reserve(lines.size());
    for (int line : lines) items.push_back(line - 1);
    RemoveLines(state, std::move(lines));
    return items;
}

bool ClearAllLines(ShoutState& state, ListEditPlatform& platform) {
    if (state.LineCount == 0) return false;
    if (!platform.AskYesNo(u"确定要清空全部 " + NumberText(state.LineCount) + u" 行内容吗？", platform.AppTitle())) return false;
    std::vector<Text>().swap(state.ShoutLines);
    state.LineCount = 0;
    state.SendPosition = 0;
    return true;
}

}  // namespace ulmora
