#include "engine/target_place.h"

#include <string>

namespace ulmora {
namespace {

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

Text PlaceText(const ControlPlace& place) {
    Text text;
    for (const PlaceStep& step : place) {
        if (!text.empty()) text += u'/';
        for (char16_t c : step.className) {
            if (c == u'\\' || c == u'/') text += u'\\';
            text += c;
        }
        text += u'[' + NumberText(step.index);
        if (step.id != 0) text += u',' + NumberText(step.id);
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
