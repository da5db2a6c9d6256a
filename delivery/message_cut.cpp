#include "delivery/message_cut.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "delivery/key_string.h"

namespace ulmora {
namespace {

// A piece of a line that no cut divides: one key with its modifiers, or a whole group.
struct Unit {
    KeyPlace place;
    std::size_t lead = 0;      // the characters it types before its first Enter (all, without one)
    bool hasEnter = false;
    std::size_t tail = 0;      // the characters it types after its last Enter
    bool breakAfter = false;   // a space or punctuation mark: a message may end after it
};

// Where a sentence or a phrase may end: spaces, the punctuation of Chinese and of Latin text, and
// closing brackets and quotes.
bool IsBreak(char32_t c) {
    constexpr std::u32string_view kBreaks =
        U" \t\u3000,.!?;:)]}\uFF0C\u3002\uFF01\uFF1F\u3001\uFF1B\uFF1A\uFF0E\u2026\uFF09\u300D\u300F\u3011\u300B\u3009\u201D\u2019";
    return kBreaks.find(c) != std::u32string_view::npos;
}

// A character with Ctrl or Alt is a command to the program, not text in its box.
bool TypesText(const KeyAction& action) {
    return action.kind == KeyAction::Kind::Character && (action.modifiers & (kCtrl | kAlt)) == 0;
}

bool IsPlainEnter(const KeyAction& action) {
    return action.kind == KeyAction::Kind::Named && action.key == NamedKey::Enter && action.modifiers == 0;
}

// The line's units, and whether the line is typed literally (the syntax rejects it).
std::vector<Unit> UnitsOf(TextView line, bool& literal) {
    std::vector<KeyPlace> places;
    std::optional<std::vector<KeyAction>> parsed = ParseKeyString(line, places);
    literal = !parsed;
    std::vector<KeyAction> actions;
    if (parsed) {
        actions = std::move(*parsed);
    } else {
        actions = LiteralKeyActions(line);
        places.clear();
        std::size_t at = 0;
        for (const KeyAction& action : actions) {
            const std::size_t length = Utf16Of(action.character).size();
            places.push_back({at, at + length});
            at += length;
        }
    }

    std::vector<Unit> units;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const KeyAction& action = actions[i];
        const bool sameGroup = action.group != 0 && i > 0 && actions[i - 1].group == action.group;
        if (!sameGroup) units.push_back({places[i]});
        Unit& unit = units.back();
        if (IsPlainEnter(action)) {
            unit.hasEnter = true;
            unit.tail = 0;
            continue;
        }
        const std::size_t characters = TypesText(action) ? action.repeat : 0;
        (unit.hasEnter ? unit.tail : unit.lead) += characters;
        unit.breakAfter = !sameGroup && TypesText(action) && IsBreak(action.character);
    }
    return units;
}

// The units [first, last) of the line as one key string.
Text MessageOf(TextView line, const std::vector<Unit>& units, std::size_t first, std::size_t last, bool literal) {
    const TextView whole = line.substr(units[first].place.begin, units[last - 1].place.end - units[first].place.begin);
    if (!literal) return Text(whole);
    // Typed literally, the line's + ^ % ~ ( ) { } [ ] were characters: a part alone might read as
    // keys, so each goes in braces.
    constexpr std::u16string_view kSpecial = u"+^%~(){}[]";
    Text out;
    for (char16_t c : whole) {
        if (kSpecial.find(c) != std::u16string_view::npos) {
            out += u'{';
            out += c;
            out += u'}';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<Text> CutIntoMessages(TextView line, std::uint32_t maxLength) {
    if (maxLength == 0) return {Text(line)};
    bool literal = false;
    const std::vector<Unit> units = UnitsOf(line, literal);
    const std::size_t limit = maxLength;

    std::vector<std::pair<std::size_t, std::size_t>> cuts;  // [first, last) of each message
    std::size_t first = 0;
    std::size_t count = 0;  // characters since the message began or since its last Enter
    // Where the message being made may end at the latest space or punctuation: before unit
    // `breakNext` (0: nowhere), `breakAt` characters into its count.
    std::size_t breakNext = 0;
    std::size_t breakAt = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const Unit& unit = units[i];
        if (count > 0 && count + unit.lead > limit) {
            std::size_t end = i;
            std::size_t carried = 0;
            // In the last third, and what follows it still fits with this unit.
            if (breakNext != 0 && 3 * breakAt > 2 * limit && count - breakAt + unit.lead <= limit) {
                end = breakNext;
                carried = count - breakAt;
            }
            cuts.emplace_back(first, end);
            first = end;
            count = carried;
            breakNext = 0;
        }
        if (unit.hasEnter) {
            count = unit.tail;
            breakNext = 0;
        } else {
            count += unit.lead;
        }
        if (unit.breakAfter) {
            breakNext = i + 1;
            breakAt = count;
        }
    }
    if (cuts.empty()) return {Text(line)};
    cuts.emplace_back(first, units.size());

    std::vector<Text> messages;
    messages.reserve(cuts.size());
    for (const auto& [from, to] : cuts) messages.push_back(MessageOf(line, units, from, to, literal));
    return messages;
}

std::size_t LongestStretch(TextView line) {
    bool literal = false;
    std::size_t longest = 0;
    std::size_t count = 0;
    for (const Unit& unit : UnitsOf(line, literal)) {
        count += unit.lead;
        longest = std::max(longest, count);
        if (unit.hasEnter) count = unit.tail;
        longest = std::max(longest, count);
    }
    return longest;
}

}  // namespace ulmora
