#include "targeting/win32_windows.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "platform/win32_text.h"

namespace ulmora::win32 {
namespace {

Text BeforeNul(const Text& title) {
    return title.substr(0, title.find(u'\0'));
}

// The window's own title, read without sending it a message: a hung target cannot block the tick,
// and the text is the one FindWindow compares, whatever the window's style.
bool TitleIs(HWND window, const Text& title) {
    // One spare character tells a longer title from an exact match.
    std::vector<wchar_t> buffer(title.size() + 2);
    const int n = InternalGetWindowText(window, buffer.data(), static_cast<int>(buffer.size()));
    return n >= 0 && static_cast<std::size_t>(n) == title.size() &&
           Text(reinterpret_cast<const char16_t*>(buffer.data()), title.size()) == title;
}

struct Search {
    const Text* title;
    std::vector<HWND> found;
    std::vector<HWND> hidden;  // with hiddenToo
    bool all;                  // every one, or the first visible one only
    bool hiddenToo;
};

BOOL CALLBACK FindTitled(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    if (!TitleIs(window, *search->title)) return TRUE;
    if (!IsWindowVisible(window)) {
        if (search->hiddenToo) search->hidden.push_back(window);
        return TRUE;
    }
    search->found.push_back(window);  // in z-order, the first as FindWindow would return it
    return search->all ? TRUE : FALSE;
}

// The top-level windows with exactly the title: the visible ones in z-order, then with `hiddenToo`
// the hidden ones.
std::vector<HWND> FindTopLevelTitled(const Text& title, bool all, bool hiddenToo) {
    Search search{&title, {}, {}, all, hiddenToo};
    EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&search));
    search.found.insert(search.found.end(), search.hidden.begin(), search.hidden.end());
    return search.found;
}

std::vector<HWND> FindVisibleTopLevel(const Text& title, bool all) { return FindTopLevelTitled(title, all, false); }

// The whole title of a window, read as TitleIs reads it.
Text TitleOf(HWND window) {
    std::vector<wchar_t> buffer(512);
    for (;;) {
        const int n = InternalGetWindowText(window, buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0) return Text();
        if (static_cast<std::size_t>(n) + 1 < buffer.size() || buffer.size() >= 32768)
            return Text(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 4);  // it may have been cut: read again with room to spare
    }
}

bool TitleMatchesWindow(HWND window, const Text& title, bool contains) {
    return contains ? TitleMatches(TitleOf(window), title, true) : TitleIs(window, title);
}

bool HasMainWindowClass(HWND window) {
    wchar_t name[64] = {};
    return GetClassNameW(window, name, 64) > 0 && lstrcmpW(name, kMainWindowClass) == 0;
}

// A window of this process, or another Ulmora's main window or a window it owns (its dialogs and
// message boxes).
bool OursOrUlmoras(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) return true;
    for (HWND w = window; w != nullptr; w = GetWindow(w, GW_OWNER))
        if (HasMainWindowClass(w)) return true;
    return false;
}

// The file name of the window's program ("notepad.exe"); empty when it cannot be read, as for a
// program of another user.
Text ProgramOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    HANDLE handle = process != 0 ? OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process) : nullptr;
    if (!handle) return Text();
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    const bool read = QueryFullProcessImageNameW(handle, 0, path, &size) != FALSE;
    CloseHandle(handle);
    if (!read) return Text();
    const Text full(reinterpret_cast<const char16_t*>(path), size);
    const std::size_t slash = full.find_last_of(u"\\/");
    return slash == Text::npos ? full : full.substr(slash + 1);
}

struct Listing {
    std::vector<WindowSeen> windows;
    bool withProgram;
};

BOOL CALLBACK ListVisible(HWND window, LPARAM param) {
    auto* listing = reinterpret_cast<Listing*>(param);
    if (!IsWindowVisible(window)) return TRUE;
    WindowSeen seen;
    seen.title = TitleOf(window);
    if (seen.title.empty()) return TRUE;
    seen.id = reinterpret_cast<std::uintptr_t>(window);
    seen.ours = OursOrUlmoras(window);
    if (listing->withProgram) seen.program = ProgramOf(window);
    listing->windows.push_back(std::move(seen));
    return TRUE;
}

bool TitledWindowInFront(const Text& title) {
    const HWND front = GetForegroundWindow();
    return front != nullptr && !IsIconic(front) && TitleIs(front, title);
}

// SetForegroundWindow while this thread shares the foreground thread's input state, which lifts the
// foreground lock the way established automation tools do it.
void ForceForeground(HWND window) {
    const HWND front = GetForegroundWindow();
    const DWORD self = GetCurrentThreadId();
    const DWORD frontThread = front != nullptr ? GetWindowThreadProcessId(front, nullptr) : 0;
    const bool attached = frontThread != 0 && frontThread != self &&
                          AttachThreadInput(self, frontThread, TRUE) != FALSE;
    BringWindowToTop(window);
    SetForegroundWindow(window);
    if (attached) AttachThreadInput(self, frontThread, FALSE);
}

// Brings `window` to the front; `inFront` says when the right window is there.
template <typename InFront>
bool BringToFront(HWND window, InFront inFront) {
    if (IsIconic(window)) {
        // Restored first and only then brought to the front, the order a click on its taskbar
        // button has; a minimised window has no edit to type into. Posted, not sent, so a target
        // that has stopped pumping messages cannot stall the tick.
        ShowWindowAsync(window, SW_RESTORE);
        for (int i = 0; i < 40 && IsIconic(window); ++i) Sleep(5);
        if (IsIconic(window)) return false;
    }
    if (SetForegroundWindow(window) && inFront()) return true;

    // A few tries with short waits: a foreground change made from another process can take a
    // moment to land. About 150 ms at most.
    constexpr DWORD kWaits[] = {5, 10, 20, 40, 75};
    for (const DWORD wait : kWaits) {
        ForceForeground(window);
        Sleep(wait);
        if (inFront()) return true;
    }
    return false;
}

}  // namespace

bool FindTopLevelWindow(const Text& title) {
    const Text wanted = BeforeNul(title);
    return FindWindowW(nullptr, W(wanted)) != nullptr;
}

bool ActivateWindowByTitle(const Text& rawTitle) {
    const Text title = BeforeNul(rawTitle);
    const std::vector<HWND> found = FindVisibleTopLevel(title, false);
    if (found.empty()) return false;
    return BringToFront(found.front(), [&title] { return TitledWindowInFront(title); });
}

std::vector<std::uintptr_t> VisibleWindowsTitled(const Text& rawTitle) {
    std::vector<std::uintptr_t> windows;
    for (HWND window : FindVisibleTopLevel(BeforeNul(rawTitle), true))
        windows.push_back(reinterpret_cast<std::uintptr_t>(window));
    return windows;
}

bool ActivateWindow(std::uintptr_t handle, const Text& rawTitle, bool contains) {
    const Text title = BeforeNul(rawTitle);
    const HWND window = reinterpret_cast<HWND>(handle);
    // A window closed since it was listed, or one whose title changed, is no window the user picked;
    // a handle the system gave to a new window meanwhile is caught by its title.
    if (!IsWindow(window) || !IsWindowVisible(window) || !TitleMatchesWindow(window, title, contains)) return false;
    return BringToFront(window, [window, &title, contains] {
        return GetForegroundWindow() == window && !IsIconic(window) && TitleMatchesWindow(window, title, contains);
    });
}

std::vector<WindowSeen> VisibleTopLevelWindows(bool withProgram) {
    Listing listing{{}, withProgram};
    EnumWindows(ListVisible, reinterpret_cast<LPARAM>(&listing));
    return std::move(listing.windows);
}

std::vector<WindowId> SystemTitledWindows::WindowsTitled(const Text& rawTitle, bool hiddenToo) {
    std::vector<WindowId> windows;
    for (HWND window : FindTopLevelTitled(BeforeNul(rawTitle), true, hiddenToo))
        windows.push_back(reinterpret_cast<WindowId>(window));
    return windows;
}

bool SystemTitledWindows::StillTitled(WindowId handle, const Text& rawTitle) {
    const HWND window = reinterpret_cast<HWND>(handle);
    return IsWindow(window) && GetAncestor(window, GA_PARENT) == GetDesktopWindow() &&
           TitleIs(window, BeforeNul(rawTitle));
}

bool BringBackToFront(std::uintptr_t handle) {
    const HWND window = reinterpret_cast<HWND>(handle);
    if (!IsWindow(window) || !IsWindowVisible(window) || IsIconic(window)) return false;
    return BringToFront(window, [window] { return GetForegroundWindow() == window; });
}

}  // namespace ulmora::win32
