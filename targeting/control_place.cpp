#include "targeting/control_place.h"

#include <algorithm>

namespace ulmora {
namespace {

// Control trees are a few levels deep; a loop in a broken tree must not hang the tick.
constexpr std::size_t kMaxDepth = 64;

}  // namespace

std::optional<ControlPlace> PlaceOf(WindowTree& tree, WindowId top, WindowId control) {
    std::vector<WindowId> way;  // from the control up to the child of `top`
    for (WindowId at = control; at != top; ) {
        if (way.size() == kMaxDepth) return std::nullopt;
        way.push_back(at);
        const std::optional<WindowId> parent = tree.ParentOf(at);
        if (!parent) return std::nullopt;  // reached a top-level window that is not `top`
        at = *parent;
    }
    ControlPlace place;
    WindowId parent = top;
    for (auto it = way.rbegin(); it != way.rend(); ++it) {
        PlaceStep step;
        step.className = tree.ClassOf(*it);
        step.id = tree.IdOf(*it);
        bool found = false;
        for (WindowId sibling : tree.Children(parent)) {
            if (sibling == *it) {
                found = true;
                break;
            }
            if (tree.ClassOf(sibling) == step.className) ++step.index;
        }
        if (!found) return std::nullopt;  // gone meanwhile
        place.push_back(std::move(step));
        parent = *it;
    }
    return place;
}

std::optional<WindowId> FindByPlace(WindowTree& tree, WindowId top, const ControlPlace& place) {
    if (place.size() > kMaxDepth) return std::nullopt;
    WindowId at = top;
    for (const PlaceStep& step : place) {
        std::vector<WindowId> sameClass;
        for (WindowId child : tree.Children(at))
            if (tree.ClassOf(child) == step.className) sameClass.push_back(child);
        std::vector<WindowId> sameId;
        if (step.id != 0)
            for (WindowId child : sameClass)
                if (tree.IdOf(child) == step.id) sameId.push_back(child);
        if (sameId.size() == 1) {
            at = sameId.front();
        } else if (step.id != 0 && sameId.empty()) {
            return std::nullopt;  // its number is gone: the one now at its index is another control
        } else if (step.index < sameClass.size()) {
            at = sameClass[step.index];  // no number, or one several controls share
        } else {
            return std::nullopt;
        }
    }
    return at;
}

}  // namespace ulmora
