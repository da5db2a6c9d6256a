#include "targeting/win32_windows.h"

#include <windows.h>

#include <new>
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

// SetForegroundWindow while the calling thread shares the foreground thread's input state, which
// lifts the foreground lock the way established automation tools do it.
void ForceForeground(HWND window, DWORD caller) {
    const HWND front = GetForegroundWindow();
    const DWORD self = GetCurrentThreadId();
    const DWORD frontThread = front != nullptr ? GetWindowThreadProcessId(front, nullptr) : 0;
    const bool attached = frontThread != 0 && frontThread != self && frontThread != caller &&
                          AttachThreadInput(self, frontThread, TRUE) != FALSE;
    BringWindowToTop(window);
    SetForegroundWindow(window);
    if (attached) AttachThreadInput(self, frontThread, FALSE);
}

// The same on a thread of its own: with the input shared, the activation is sent to the target's
// thread and waits for it (and BringWindowToTop waits for the thread of another program's window),
// so a target busy when it is asked to come forward would hold up the thread that asks. The steps
// look at the outcome.
struct ForceRequest {
    HWND window;
    DWORD caller;
};

DWORD WINAPI ForceForegroundThread(void* param) {
    const ForceRequest request = *static_cast<ForceRequest*>(param);
    delete static_cast<ForceRequest*>(param);
    ForceForeground(request.window, request.caller);
    return 0;
}

void ForceForegroundAside(HWND window) {
    auto* request = new (std::nothrow) ForceRequest{window, GetCurrentThreadId()};
    HANDLE thread = request != nullptr ? CreateThread(nullptr, 0, ForceForegroundThread, request, 0, nullptr) : nullptr;
    if (thread != nullptr) {
        CloseHandle(thread);
        return;
    }
    delete request;
    ForceForeground(window, 0);  // no thread: here, as before
}

// How often a restored window is looked at (at most kRestoreLooks times), and the waits after each
// try with the foreground lock lifted: about 150 ms at most.
constexpr std::uint64_t kRestoreLookMs = 5;
constexpr int kRestoreLooks = 40;
constexpr std::uint64_t kTryWaitsMs[] = {5, 10, 20, 40, 75};
constexpr int kTries = static_cast<int>(sizeof(kTryWaitsMs) / sizeof(kTryWaitsMs[0]));

// The steps waited out, for the callers that may wait.
bool WaitedOut(std::optional<BringingForward> forward) {
    if (!forward) return false;
    for (;;) {
        const BringingForward::State state = forward->Step();
        if (state != BringingForward::State::Going) return state == BringingForward::State::InFront;
        const std::uint64_t now = GetTickCount64();
        if (forward->DueMs() > now) Sleep(static_cast<DWORD>(forward->DueMs() - now));
    }
}

}  // namespace

bool FindTopLevelWindow(const Text& title) {
    const Text wanted = BeforeNul(title);
    return FindWindowW(nullptr, W(wanted)) != nullptr;
}

bool ActivateWindowByTitle(const Text& title) { return WaitedOut(BringingForward::ByTitle(title)); }

std::vector<std::uintptr_t> VisibleWindowsTitled(const Text& rawTitle) {
    std::vector<std::uintptr_t> windows;
    for (HWND window : FindVisibleTopLevel(BeforeNul(rawTitle), true))
        windows.push_back(reinterpret_cast<std::uintptr_t>(window));
    return windows;
}

bool ActivateWindow(std::uintptr_t window, const Text& title, bool contains) {
    return WaitedOut(BringingForward::Window(window, title, contains));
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

bool BringBackToFront(std::uintptr_t window) { return WaitedOut(BringingForward::Back(window)); }

BringingForward::BringingForward(std::uintptr_t window, std::function<bool()> inFront)
    : window_(window), inFront_(std::move(inFront)), dueMs_(GetTickCount64()) {}

std::optional<BringingForward> BringingForward::ByTitle(const Text& rawTitle) {
    Text title = BeforeNul(rawTitle);
    const std::vector<HWND> found = FindVisibleTopLevel(title, false);
    if (found.empty()) return std::nullopt;
    return BringingForward(reinterpret_cast<std::uintptr_t>(found.front()),
                           [title = std::move(title)] { return TitledWindowInFront(title); });
}

std::optional<BringingForward> BringingForward::Window(std::uintptr_t handle, const Text& rawTitle, bool contains) {
    Text title = BeforeNul(rawTitle);
    const HWND window = reinterpret_cast<HWND>(handle);
    // A window closed since it was listed, or one whose title changed, is no window the user picked;
    // a handle the system gave to a new window meanwhile is caught by its title.
    if (!IsWindow(window) || !IsWindowVisible(window) || !TitleMatchesWindow(window, title, contains)) return std::nullopt;
    return BringingForward(handle, [window, title = std::move(title), contains] {
        return GetForegroundWindow() == window && !IsIconic(window) && TitleMatchesWindow(window, title, contains);
    });
}

std::optional<BringingForward> BringingForward::Back(std::uintptr_t handle) {
    const HWND window = reinterpret_cast<HWND>(handle);
    if (!IsWindow(window) || !IsWindowVisible(window) || IsIconic(window)) return std::nullopt;
    return BringingForward(handle, [window] { return GetForegroundWindow() == window; });
}

BringingForward::State BringingForward::Step() {
    if (state_ != State::Going) return state_;
    const HWND window = reinterpret_cast<HWND>(window_);
    const std::uint64_t now = GetTickCount64();
    if (now < dueMs_) return state_;
    if (phase_ == 0) {
        if (IsIconic(window)) {
            // Restored first and only then brought to the front, the order a click on its taskbar
            // button has; a minimised window has no edit to type into. Posted, not sent, so a
            // target that has stopped pumping messages cannot stall the sending.
            if (restoreLooks_ == 0) ShowWindowAsync(window, SW_RESTORE);
            if (restoreLooks_++ < kRestoreLooks) {
                dueMs_ = now + kRestoreLookMs;
                return state_;
            }
            state_ = State::NotInFront;
            return state_;
        }
        phase_ = 1;
        if (SetForegroundWindow(window) && inFront_()) {
            state_ = State::InFront;
            return state_;
        }
    } else if (inFront_()) {
        state_ = State::InFront;
        return state_;
    }
    // phase_ 1 is the first try with the lock lifted; phase_ 1 + kTries looks after the last one.
    if (phase_ > kTries) {
        state_ = State::NotInFront;
        return state_;
    }
    ForceForegroundAside(window);
    dueMs_ = now + kTryWaitsMs[phase_ - 1];
    ++phase_;
    return state_;
}

}  // namespace ulmora::win32
