#pragma once
// 后台发送: each line is posted as window messages to the picked control of the target, found by
// the title of its top-level window and the control's place in it. Nothing is brought to the front,
// a minimised target stays minimised, and the user's keyboard is never used.
#include <functional>
#include <vector>

#include "delivery/background_posting.h"
#include "targeting/control_place.h"
#include "targeting/window_finder.h"
#include "delivery/key_string.h"
#include "engine/line_port.h"
#include "engine/shout_state.h"

namespace ulmora {

// The system's side of posting lines. The Win32 main window provides it; tests use a fake. Which
// window and control a line goes to is the finder's (targeting/window_finder.h).
class BackgroundInput {
public:
    virtual ~BackgroundInput() = default;
    // The window runs at a higher integrity level than this program: the system refuses posts to it.
    virtual bool AboveProgram(WindowId window) = 0;
    // Starts posting the line as a message, the keys of the format in force around it
    // (PlanPostedMessage), to the control; what became of it so far (OutcomeOf).
    virtual LineOutcome PostLine(WindowId control, const Text& keys) = 0;
    // A line is still being posted (a long one, or one with a pause between its keys).
    virtual bool LinePosting() = 0;
};

class BackgroundDelivery final : public LineDelivery {
public:
    // `place`: the picked control's place, asked for each line (a new pick changes it).
    BackgroundDelivery(BackgroundInput& input, TitledWindows& windows, WindowTree& tree,
                       std::function<ControlPlace()> place)
        : input_(input), finder_(windows, tree), place_(std::move(place)) {}

    // Some window with the title holds the control. The title is looked up exactly: TitleContains
    // is for the deliveries that bring the window to the front.
    bool TargetExists(const LineTarget& target) override;
    // The visible windows with the title that hold the control, the picked one first, the others in
    // z-order.
    std::vector<WindowId> WindowsTitled(const LineTarget& target) override;
    LineOutcome SendLine(const LineTarget& target, const Text& keys) override;
    bool LineStillGoing() override { return input_.LinePosting(); }

private:
    ControlPlace Place() const { return place_ ? place_() : ControlPlace{}; }

    BackgroundInput& input_;
    ControlFinder finder_;
    std::function<ControlPlace()> place_;
};

// What a line's posting came to: the outcome the tick is told.
LineOutcome OutcomeOf(BackgroundPosting::State state, bool anyPosted);

// The keys a line becomes with 后台发送 in the format at its default: the line (as itself when the
// syntax rejects it), then Enter.
std::vector<KeyAction> LineActionsWithEnter(const Text& keys);

}  // namespace ulmora
