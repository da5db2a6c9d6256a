#pragma once
// How the tick hands a line over to the sending: a line and the window it is for go in, what became
// of it comes out. Everything between (finding and bringing forward the window, the keys a line
// becomes, the delivery the user chose, the pace, what interrupts a line) is behind this interface.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/text.h"

namespace ulmora {

// A top-level window, by its handle.
using WindowId = std::uintptr_t;

// The window a line is for: the target's title (or, with titleContains, text its title contains),
// the window the user picked when one is known, and for one window of a round, that very window.
struct LineTarget {
    Text title;
    std::optional<WindowId> window{};
    bool titleContains = false;
    std::optional<WindowId> picked{};
    // More windows of the same round get this line next: the window in front before the round
    // comes back only after the last of them.
    bool moreWindowsFollow = false;
};

enum class LineOutcome : std::uint8_t {
    Sent,        // every key of the line went out, its Enter after it (a paced line: queued behind
                 // the keys still to come, see LineStillGoing)
    Cut,         // some keys may have gone out, not all: the line got no Enter
    NotTaken,    // every key went out, but the target had not read them all in the time a line may
                 // take: not counted, though the rest may still arrive when it reads on
    NotInFront,  // the target could not be brought to the front: nothing was typed
    NotStarted,  // the line could not start (the clipboard was held by another program): nothing typed
    Refused,     // the target runs above this program, whose keys it would drop: nothing typed
    Waiting,     // the person at the keyboard is typing, or another Ulmora is sending: nothing typed;
                 // the line is to be sent again when the sending says it may go (it is not dropped)
};

// True when some of the line's keys may have reached the target.
inline bool AnyKeysTyped(LineOutcome outcome) {
    return outcome == LineOutcome::Sent || outcome == LineOutcome::Cut || outcome == LineOutcome::NotTaken;
}

class LineDelivery {
public:
    virtual ~LineDelivery() = default;
    // Is there a window to send to: one with exactly the title, or with titleContains a visible one
    // whose title contains it?
    virtual bool TargetExists(const LineTarget& target) = 0;
    // Every visible top-level window that matches the target, the picked one first, the others in
    // z-order.
    virtual std::vector<WindowId> WindowsTitled(const LineTarget& target) = 0;
    // Sends one line, followed by Enter when all of it went out.
    virtual LineOutcome SendLine(const LineTarget& target, const Text& keys) = 0;
    // A line is still on its way (typed in pieces, or key by key with a pause between): nothing else
    // may be sent until it ends.
    virtual bool LineStillGoing() = 0;
};

}  // namespace ulmora
