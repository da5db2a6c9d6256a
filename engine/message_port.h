#pragma once
// How a line divides into messages that a chat box takes whole: the tick sends one of them per
// tick. Dividing needs the keys a line types, which the sending knows (delivery/message_cut.*).
#include <cstdint>
#include <vector>

#include "engine/text.h"

namespace ulmora {

class MessageCut {
public:
    virtual ~MessageCut() = default;
    // The messages the line goes out as when none may type more than `maxLength` characters, in
    // order, together typing exactly what the line types; the line alone when it fits.
    virtual std::vector<Text> MessagesOf(const Text& line, std::uint32_t maxLength) const = 0;
};

}  // namespace ulmora
