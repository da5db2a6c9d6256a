#pragma once
// Finding and activating top-level windows by title, for every delivery: the lookup and AppActivate
// of the tick, the list of windows the choice of the target reads, and the windows
// by title a line posted in the background looks through. Titles are read and
// compared in UTF-16, as the system holds them.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "targeting/target_choice.h"
#include "targeting/window_finder.h"
#include "engine/text.h"

namespace ulmora::win32 {

// The class of Ulmora's main window, by which the windows of another Ulmora are known.
inline constexpr wchar_t kMainWindowClass[] = L"Ulmora.Speak_Form";

// FindWindowW with no class name: is there a top-level window (visible or not) with this title? The
// system compares the whole title, letters without case; only the text before a NUL counts.
bool FindTopLevelWindow(const Text& title);

// Brings the visible top-level window whose title is exactly `title` to the foreground, restoring it
// if it is minimised. True only when a window with that title is then in front and not minimised,
// so nothing is ever typed into a window the user did not pick.
bool ActivateWindowByTitle(const Text& title);

// Every visible top-level window whose title is exactly `title`, in z-order (handles as numbers).
std::vector<std::uintptr_t> VisibleWindowsTitled(const Text& title);

// Brings this one window to the foreground as ActivateWindowByTitle does. True only when it still
// has the title (with `contains`, a title that contains it), is then the foreground window and is
// not minimised.
bool ActivateWindow(std::uintptr_t window, const Text& title, bool contains = false);

// Every visible top-level window, topmost first, with its title and whether it belongs to this
// program or to another Ulmora; with `withProgram` also its program's file name. Windows with no
// title are left out: no target has an empty one.
std::vector<WindowSeen> VisibleTopLevelWindows(bool withProgram = false);

// The top-level windows by title, for a line posted in the background.
class SystemTitledWindows final : public TitledWindows {
public:
    std::vector<WindowId> WindowsTitled(const Text& title, bool hiddenToo) override;
    bool StillTitled(WindowId window, const Text& title) override;
};

// Brings this window back to the foreground, as a window is given back after a line. True when it
// is then in front.
bool BringBackToFront(std::uintptr_t window);

// Bringing a window to the front as steps, for a caller whose thread must not wait: each Step does
// what is due now (a minimised window restored, SetForegroundWindow, then a few tries with the
// foreground lock lifted, since a foreground change made from another process can take a moment to
// land) and says whether the window is in front; DueMs says when to look again (GetTickCount64
// time). The functions above are the same steps, waited out.
class BringingForward {
public:
    enum class State : std::uint8_t { Going, InFront, NotInFront };

    // As ActivateWindowByTitle, ActivateWindow and BringBackToFront: nothing when there is no such
    // window to bring forward.
    static std::optional<BringingForward> ByTitle(const Text& title);
    static std::optional<BringingForward> Window(std::uintptr_t window, const Text& title, bool contains = false);
    static std::optional<BringingForward> Back(std::uintptr_t window);

    State Step();
    State state() const { return state_; }
    std::uint64_t DueMs() const { return dueMs_; }
    std::uintptr_t window() const { return window_; }

private:
    BringingForward(std::uintptr_t window, std::function<bool()> inFront);

    std::uintptr_t window_;
    std::function<bool()> inFront_;
    State state_ = State::Going;
    int phase_ = 0;  // 0: restore a minimised window, 1: the first try, 2..: the tries after it
    int restoreLooks_ = 0;
    std::uint64_t dueMs_ = 0;
};

}  // namespace ulmora::win32
