#pragma once
// Messages no longer than a chat box takes: a line (key-string text) that would type more than a
// box's number of characters becomes several key strings, each typing a part of it, together
// exactly what the line types.
//
// Counted as a box counts what reaches it: each character one (a surrogate pair is one character,
// {x n} is n of them); named keys count nothing, and neither does a character typed with Ctrl or
// Alt, which is a command rather than text; an Enter without modifiers ({ENTER}, ~) already ends a
// message in the box, so the count starts again after it. A message ends after the last space or
// punctuation mark in its last third, else at the limit, and never inside a key in braces, a
// character or a modifier's group: a single key or group that alone types more goes as one message
// of its own.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/message_port.h"
#include "engine/text.h"

namespace ulmora {

// The messages of the line when none may type more than `maxLength` characters (0: no limit). A
// line that fits is its one message, unchanged. A line the key-string syntax rejects, which is
// typed character for character, is cut the same way and each part written so that it types its
// characters literally.
std::vector<Text> CutIntoMessages(TextView line, std::uint32_t maxLength);

// The most characters the line types between two Enters, as counted for the cut.
std::size_t LongestStretch(TextView line);

// The cut as the tick's port.
class KeyStringCut final : public MessageCut {
public:
    std::vector<Text> MessagesOf(const Text& line, std::uint32_t maxLength) const override {
        return CutIntoMessages(line, maxLength);
    }
};

}  // namespace ulmora
