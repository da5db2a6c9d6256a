#include "targeting/target_choice.h"

#include <algorithm>

#include "engine/text.h"

namespace ulmora {
bool TitleMatches(TextView title, TextView text, bool contains) {
    if (text.empty()) return false;
    if (!contains) return title == text;
    const auto same = [](char16_t a, char16_t b) { return AsciiLower(a) == AsciiLower(b); };
    return std::search(title.begin(), title.end(), text.begin(), text.end(), same) != title.end();
}

bool WindowQualifies(const WindowSeen& window, const LineTarget& target) {
    if (!window.visible) return false;
    if (target.titleContains && window.ours) return false;
    return TitleMatches(window.title, target.title, target.titleContains);
}

std::optional<WindowId> ChooseWindow(std::span<const WindowSeen> topmostFirst, const LineTarget& target) {
    const std::vector<WindowId> windows = RoundWindows(topmostFirst, target);
    if (windows.empty()) return std::nullopt;
    return windows.front();
}

std::vector<WindowId> RoundWindows(std::span<const WindowSeen> topmostFirst, const LineTarget& target) {
    std::vector<WindowId> windows;
    for (const WindowSeen& window : topmostFirst) {
        if (!WindowQualifies(window, target)) continue;
        if (target.picked && window.id == *target.picked)
            windows.insert(windows.begin(), window.id);
        else
            windows.push_back(window.id);
    }
    return windows;
}

}  // namespace ulmora
