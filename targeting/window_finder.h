#pragma once
// Which window a line goes to, for every delivery. The deliveries that bring a window forward look
// the target up by its title (or, with TitleContains or a picked window, choose among the visible
// windows by the rule of target_choice.h) and bring that window forward; a line posted in the
// background (后台发送) goes to a top-level window with the title that holds the picked control at
// its place, the picked window first while it has the title and the control. Both read the windows
// through the same system side (win32_windows.h), in UTF-16.
#include <optional>
#include <vector>

#include "engine/delivery_choice.h"
#include "engine/line_port.h"
#include "engine/shout_state.h"
#include "targeting/control_place.h"
#include "targeting/target_choice.h"

namespace ulmora {

// The top-level windows as the deliveries that bring one forward see them.
class WindowLookup {
public:
    virtual ~WindowLookup() = default;
    // Is there a top-level window, visible or hidden, with exactly this title, as the system looks
    // it up (FindWindowW)?
    virtual bool FindTopLevelWindow(const Text& title) = 0;
    // Every visible top-level window whose title is exactly this one, in z-order.
    virtual std::vector<WindowId> VisibleWindowsTitled(const Text& title) = 0;
    // Every visible top-level window, topmost first, with its title and whether it is one of
    // Ulmora's own; the choice of the picked window and of titles that contain the text reads it.
    virtual std::vector<WindowSeen> VisibleTopLevelWindows() = 0;
};

// Bringing the target forward.
class WindowForward {
public:
    virtual ~WindowForward() = default;
    // Brings the top-level window with this title to the front. True only when a window with that
    // title is then the foreground window.
    virtual bool AppActivate(const Text& title) = 0;
    // Brings this window to the front. True only when it still matches the target (its title, or
    // with titleContains text in its title) and is then the foreground window: keys never go to a
    // window the user did not pick.
    virtual bool AppActivateWindow(WindowId window, const LineTarget& target) = 0;
    // After an AppActivate or AppActivateWindow that gave false: the window is still on its way to
    // the front (the system is given a moment for it), and the same call asked again later tells.
    virtual bool ComingToFront() = 0;
};

// A target given by its exact title with no window picked is looked up by the system, as the title
// alone says nothing more: the line goes to the window AppActivate brings forward.
bool LookedUpByTitleAlone(const LineTarget& target);

class WindowFinder {
public:
    explicit WindowFinder(WindowLookup& lookup) : lookup_(lookup) {}

    // Is there a window to send to: one with exactly the title (a hidden one too: the line then
    // waits for it), or with titleContains a visible one whose title contains it?
    bool Exists(const LineTarget& target);
    // Every visible window that matches the target, the picked one first, the others in z-order.
    std::vector<WindowId> Round(const LineTarget& target);
    // The window the line goes to: the round's window when the target names one; nothing for a
    // title alone (LookedUpByTitleAlone) and when no window matches now.
    std::optional<WindowId> For(const LineTarget& target);

private:
    WindowLookup& lookup_;
};

// The system's top-level windows by their titles, compared exactly as the system holds them.
class TitledWindows {
public:
    virtual ~TitledWindows() = default;
    // Top-level windows whose title is exactly this one: the visible ones (minimised ones included)
    // in z-order, then, with `hiddenToo`, the hidden ones.
    virtual std::vector<WindowId> WindowsTitled(const Text& title, bool hiddenToo) = 0;
    // The window still exists, is still a top-level one and still has this title.
    virtual bool StillTitled(WindowId window, const Text& title) = 0;
};

// A control found for a line, and the top-level window that holds it.
struct FoundControl {
    WindowId top = 0;
    WindowId control = 0;
};

class ControlFinder {
public:
    ControlFinder(TitledWindows& windows, WindowTree& tree) : windows_(windows), tree_(tree) {}

    // Some window with the title, hidden ones included, holds the control.
    bool Exists(const LineTarget& target, const ControlPlace& place);
    // The visible windows with the title that hold the control, the picked one first, the others in
    // z-order.
    std::vector<WindowId> Round(const LineTarget& target, const ControlPlace& place);
    // Where the line goes: the round's window when the target names one (while it still has the
    // title), else the picked window while it has the title, else the first window with the title
    // (visible ones first) that holds the control.
    std::optional<FoundControl> For(const LineTarget& target, const ControlPlace& place);

private:
    std::optional<FoundControl> In(WindowId top, const ControlPlace& place);
    std::optional<FoundControl> Picked(const LineTarget& target, const ControlPlace& place);

    TitledWindows& windows_;
    WindowTree& tree_;
};

// The target the tick looks for: with 后台发送 the top-level window of a pick over a control, by its
// title; in the other deliveries the picked title, as ever.
ScanWindow TickTargetFor(const ScanWindow& picked, Delivery delivery);

}  // namespace ulmora
