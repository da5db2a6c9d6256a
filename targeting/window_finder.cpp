#include "targeting/window_finder.h"

#include <algorithm>

namespace ulmora {
namespace {

// Among windows with one title the picked one comes first, the others keep their order.
void PickedFirst(std::vector<WindowId>& windows, std::optional<WindowId> picked) {
    if (!picked) return;
    const auto found = std::find(windows.begin(), windows.end(), *picked);
    if (found != windows.end()) std::rotate(windows.begin(), found, found + 1);
}

}  // namespace

bool LookedUpByTitleAlone(const LineTarget& target) { return !target.titleContains && !target.picked; }

bool WindowFinder::Exists(const LineTarget& target) {
    if (LookedUpByTitleAlone(target)) return lookup_.FindTopLevelWindow(target.title);
    // A hidden window with the exact title still counts, as it does for a title alone: the line
    // waits for it instead of the sending stopping.
    if (!target.titleContains && lookup_.FindTopLevelWindow(target.title)) return true;
    return ChooseWindow(lookup_.VisibleTopLevelWindows(), target).has_value();
}

std::vector<WindowId> WindowFinder::Round(const LineTarget& target) {
    if (LookedUpByTitleAlone(target)) return lookup_.VisibleWindowsTitled(target.title);
    return RoundWindows(lookup_.VisibleTopLevelWindows(), target);
}

std::optional<WindowId> WindowFinder::For(const LineTarget& target) {
    if (target.window || LookedUpByTitleAlone(target)) return target.window;
    return ChooseWindow(lookup_.VisibleTopLevelWindows(), target);
}

std::optional<FoundControl> ControlFinder::In(WindowId top, const ControlPlace& place) {
    const std::optional<WindowId> control = FindByPlace(tree_, top, place);
    if (!control) return std::nullopt;
    return FoundControl{top, *control};
}

// The window that leads anyway, found without looking through every top-level window.
std::optional<FoundControl> ControlFinder::Picked(const LineTarget& target, const ControlPlace& place) {
    if (!target.picked || !windows_.StillTitled(*target.picked, target.title)) return std::nullopt;
    return In(*target.picked, place);
}

bool ControlFinder::Exists(const LineTarget& target, const ControlPlace& place) {
    if (Picked(target, place)) return true;
    for (WindowId top : windows_.WindowsTitled(target.title, true))
        if (In(top, place)) return true;
    return false;
}

std::vector<WindowId> ControlFinder::Round(const LineTarget& target, const ControlPlace& place) {
    std::vector<WindowId> windows;
    for (WindowId top : windows_.WindowsTitled(target.title, false))
        if (In(top, place)) windows.push_back(top);
    PickedFirst(windows, target.picked);
    return windows;
}

std::optional<FoundControl> ControlFinder::For(const LineTarget& target, const ControlPlace& place) {
    if (target.window) {
        // A window of a round closed since, or retitled: no window the user picked.
        if (!windows_.StillTitled(*target.window, target.title)) return std::nullopt;
        return In(*target.window, place);
    }
    if (const std::optional<FoundControl> picked = Picked(target, place)) return picked;
    for (WindowId top : windows_.WindowsTitled(target.title, true))
        if (const std::optional<FoundControl> found = In(top, place)) return found;
    return std::nullopt;
}

ScanWindow TickTargetFor(const ScanWindow& picked, Delivery delivery) {
    if (delivery != Delivery::Background || !picked.TopLevelTitle) return picked;
    ScanWindow target = picked;
    target.TargetTitle = picked.TopLevelTitle;
    return target;
}

}  // namespace ulmora
