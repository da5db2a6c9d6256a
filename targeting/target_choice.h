#pragma once
// Which window a line goes to. The user names the target by its title, and usually picks one window
// with it (the magnifier, or a row of the 目标窗口 dialog). That very window gets the lines while it
// is still there, visible and matching; only then does any other window that matches stand in. With
// TitleContains a window matches when its title contains the text, so that a chat window whose title
// counts new messages ("(3) 群聊 - …") stays the target; Ulmora's own windows never match that way.
#include <optional>
#include <span>
#include <vector>

#include "engine/line_port.h"

namespace ulmora {

// A top-level window as the choice sees it; the system lists them topmost first.
struct WindowSeen {
    WindowId id = 0;
    Text title;
    bool visible = true;
    // A window of this program, or of another Ulmora (its main window or a window it owns).
    bool ours = false;
    Text program;  // the file name of its program, e.g. "notepad.exe"; only the dialog asks for it

    friend bool operator==(const WindowSeen&, const WindowSeen&) = default;
};

// Does a window's title match the target text? Exactly, or with `contains` anywhere in it, ASCII
// letters in either case. Nothing matches an empty text.
bool TitleMatches(TextView title, TextView text, bool contains);

// A window that may get the target's lines: visible, matching, and with `contains` none of ours.
bool WindowQualifies(const WindowSeen& window, const LineTarget& target);

// The window for the target's next line: the picked window while it qualifies, else the topmost
// window that does. Nothing when none does.
std::optional<WindowId> ChooseWindow(std::span<const WindowSeen> topmostFirst, const LineTarget& target);

// Every window that qualifies, for a round over all of them: the picked one first, then the rest
// topmost first.
std::vector<WindowId> RoundWindows(std::span<const WindowSeen> topmostFirst, const LineTarget& target);

}  // namespace ulmora
