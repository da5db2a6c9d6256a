#include "targeting/target_form.h"

#include "engine/typed_text.h"

namespace ulmora {

std::vector<WindowSeen> TargetRows(std::span<const WindowSeen> topmostFirst) {
    std::vector<WindowSeen> rows;
    for (const WindowSeen& window : topmostFirst)
        if (window.visible && !window.ours && !window.title.empty()) rows.push_back(window);
    return rows;
}

TargetEntry ReadTargetForm(const Text& edit, const WindowSeen* selected, bool titleContains) {
    if (TrimTypedSpaces(edit).empty()) return {std::nullopt, kNoTargetTitle};
    TargetChoice choice{edit, std::nullopt, titleContains};
    // A row chosen and its title then changed by hand so that it no longer names that window: the
    // typed title counts, not the row.
    if (selected && TitleMatches(selected->title, edit, titleContains)) choice.picked = selected->id;
    return {choice, {}};
}

void TakeTargetChoice(const TargetChoice& choice, ScanWindow& target, RunSettings& settings) {
    target.TargetTitle = choice.title;
    target.PickedWindow = choice.picked.value_or(0);
    target.TargetWindow = target.PickedWindow;
    // A top-level window, by its title: 后台发送 posts to the window itself.
    target.TopLevelTitle = choice.title;
    target.TargetControl.clear();
    settings.TitleContains = choice.titleContains;
}

}  // namespace ulmora
