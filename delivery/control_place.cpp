#include "delivery/control_place.h"

#include <algorithm>
#include <string>

namespace ulmora {
namespace {

// Control trees are a few levels deep; a loop in a broken tree must not hang the tick.
constexpr std::size_t kMaxDepth = 64;

Text Number(std::uint32_t n) {
    const std::string digits = std::to_string(n);
    return Text(digits.begin(), digits.end());
}

std::optional<std::uint32_t> ParseNumber(TextView text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t n = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - u'0');
    }
    if (n > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

// One step's text without its escapes removed: "Class[index]" or "Class[index,id]".
std::optional<PlaceStep> ParseStep(const Text& className, TextView brackets) {
    if (className.empty()) return std::nullopt;
    PlaceStep step;
    step.className = className;
    const std::size_t comma = brackets.find(u',');
    const std::optional<std::uint32_t> index = ParseNumber(brackets.substr(0, comma));
    if (!index) return std::nullopt;
    step.index = *index;
    if (comma != TextView::npos) {
        const std::optional<std::uint32_t> id = ParseNumber(brackets.substr(comma + 1));
        if (!id) return std::nullopt;
        step.id = *id;
    }
    return step;
}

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

Text PlaceText(const ControlPlace& place) {
    Text text;
    for (const PlaceStep& step : place) {
        if (!text.empty()) text += u'/';
        for (char16_t c : step.className) {
            if (c == u'\\' || c == u'/') text += u'\\';
            text += c;
        }
        text += u'[' + Number(step.index);
        if (step.id != 0) text += u',' + Number(step.id);
        text += u']';
    }
    return text;
}

std::optional<ControlPlace> PlaceFromText(TextView text) {
    ControlPlace place;
    if (text.empty()) return place;
    Text raw;  // the step as written, escapes removed, with its brackets
    std::size_t i = 0;
    for (;;) {
        const bool end = i == text.size();
        if (end || text[i] == u'/') {
            // The class name runs up to the last "[" of the step: a class may hold brackets too.
            const std::size_t open = raw.rfind(u'[');
            if (open == Text::npos || raw.empty() || raw.back() != u']') return std::nullopt;
            const std::optional<PlaceStep> step =
                ParseStep(raw.substr(0, open), TextView(raw).substr(open + 1, raw.size() - open - 2));
            if (!step) return std::nullopt;
            place.push_back(*step);
            raw.clear();
            if (end) break;
            ++i;
            continue;
        }
        if (text[i] == u'\\') {
            if (++i == text.size()) return std::nullopt;
        }
        raw += text[i++];
    }
    return place;
}

}  // namespace ulmora
