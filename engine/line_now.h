#pragma once
// 现在发送一行: the line the next tick would send, sent now, with the window's delivery, settings
// and target, whether 自动喊话 is ticked or not. It is the way to try a delivery before a long run.
#include <cstdint>

#include "engine/shout_run.h"
#include "engine/shout_tick.h"

namespace ulmora {

// Why nothing was sent.
enum class LineNowRefusal : std::uint8_t {
    None,
    NoLines,       // the list is empty
    NoTarget,      // no window picked (or a pick of a window without text)
    LineOnItsWay,  // a line is still being typed, waits, or goes round the windows with the title:
                   // a second one would be typed into the middle of it
};

struct LineNow {
    LineNowRefusal refused = LineNowRefusal::None;
    // What the tick did; nothing when refused.
    TickOutcome outcome;
    // The sending was stopped: the line has a run of its own, with the window's settings but none
    // of their limits, which ends once the line is over (LineNowOver). It is not the run of the
    // box: no notice of a stop belongs to it.
    bool ownRun = false;
};

// Sends the line as a tick would, the sequential position moving as after a tick. The sequential
// mode's empty tick after the last line is passed over: 现在发送一行 always sends a line, the first
// one then. `settings` are the window's, for a run of its own.
LineNow SendLineNow(ShoutState& state, const ScanWindow& target, ShoutMode mode, ShoutRun& run,
                    const RunSettings& settings, const TickPorts& ports);

// Nothing of the line is left: no round, no line held, none being typed.
bool LineNowOver(ShoutRun& run, LineDelivery& lines);

}  // namespace ulmora
