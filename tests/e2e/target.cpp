// e2e_target.exe: the window that end-to-end tests type into. It records every line it receives, so
// the test checks what really arrived instead of what the sender believes it sent.
//
//   e2e_target.exe --log FILE [--title TEXT | --title-file FILE] [--ready FILE] [--minimized]
//                  [--hidden] [--hang-after-first SECONDS] [--child-text TEXT | --child-text-file FILE]
//                  [--pos X Y] [--close-after-first MS] [--times FILE] [--ime] [--chars FILE]
//                  [--min-gap MS] [--min-hold MS] [--activations FILE] [--decoy] [--chromium]
//                  [--max-length N] [--game-chat MS] [--ctrl-enter]
//
// The single-line edit has the focus. On Enter its text goes to the log as one UTF-8 line and the
// edit is cleared. Text still in the edit when the window closes is logged as "PENDING:<text>", so
// keys typed without their Enter show up too. --title-file reads the title as UTF-8 (no trailing
// newline), which works whatever the ANSI code page; without any title option the title is empty.
// --hang-after-first stops pumping messages for that long after the first line.
// --close-after-first destroys the window MS milliseconds after the first line (0: at once, while
// that line's Enter is handled), as a program that goes away between two keystrokes would.
// --ime behaves like a Chinese input method in Chinese mode: a letter key ('A'..'Z' without Ctrl or
// Alt) opens or extends a composition instead of reaching the edit; while one is open a digit or
// Space replaces it with a Chinese character ("字") and Enter puts its letters into the edit
// without submitting. Characters from VK_PACKET (Unicode input) go straight into the edit. The ready file is
// written once the window is shown and its message loop runs; it holds the window handle and the
// process id. F10 reaching the edit is logged as the line "KEY:F10" (its release as "KEYUP:F10")
// and opens no menu, so the keys after it still reach the edit.
//
// --chars FILE gets one line per character that reaches the edit (WM_CHAR, Enter included):
// "<key time> <arrival> <kept|dropped> <code>", the key time in milliseconds on the system's tick
// count (GetMessageTime of the key event the character came from: the moment it was sent, whenever
// this window reads it), the arrival in seconds since 1970 (the clock of the drivers), the code as
// hexadecimal UTF-16 units. --min-gap MS behaves like a program that reads one character a frame:
// a character whose key came less than MS after the previous character's is dropped (the second
// half of a surrogate pair goes with its first).
//
// --min-hold MS behaves like a game that acts on a key only once it has been held that long: the
// characters a key makes are kept until it goes up, and typed then if it was down at least MS (by
// the key events' own times), else dropped and logged as the line "SHORT:<characters>". The two
// halves of a surrogate pair count as one key.
//
// --max-length N behaves like a chat or danmaku box that takes N characters: a character typed
// while the edit holds N already is dropped (a surrogate pair is one character, its second half
// goes with its first), so a longer message arrives cut to its first N characters.
// --game-chat MS behaves like a game's chat box: it starts closed; Enter opens it, and every
// character whose key came less than MS after the Enter's (by the key events' own times) is lost
// while it opens, logged with the message as the line "LOST:<characters>" before it; the next
// Enter sends the message (logged as a line, even an empty one) and closes the box. A character
// typed while it is closed is one of the game's actions, logged as the line "ACTION:<character>".
// --ctrl-enter behaves like a chat program that sends with Ctrl+Enter (the character 0x0A) and
// makes a new line on Enter: the new line shows in the edit as "↵", and the message with its new
// lines is logged on Ctrl+Enter.
//
// --activations FILE gets the line "activated" each time the window becomes the active window and
// "restored" each time it leaves the minimised state, so a test can tell that a window never came to
// the front, not just that it is not there when looked at. --decoy adds a second edit below the
// first (empty, never focused), as a program with more than one box has: text that reaches it went
// to the wrong box.
//
// --chromium behaves like a program built on Chromium (a browser, Electron): the window's class is
// Chrome_WidgetWin_1 and its box is a child of class Chrome_RenderWidgetHostHWND filling the window,
// which has the focus and takes keys only as they come from the keyboard input (SendInput or a real
// key). A key message posted to it (PostMessage, as 后台发送 does) is dropped and logged as the line
// "POSTED:<message> <code>" (WM_CHAR 0061, WM_KEYDOWN 000D), so a test sees that it arrived and did
// nothing. The box keeps its text in the hidden edit, which logs the lines as ever.
//
// --times FILE gets one line per logged line: the time its first key arrived and the time of its
// Enter, in seconds since 1970 (the clock the test drivers read), so a driver can tell where the
// ticks fall. A test bed that sends the window kQuietMessage (WM_APP + 2) gets 0 while a key or a
// character still waits in its queue; otherwise every key that reached the window has been read,
// and the answer is 1 + 2 * (lines logged) + (1 if text without its Enter waits in the edit).
// F24 is a marker a test bed types after everything else: it is counted, not typed, and
// kMarkersMessage (WM_APP + 3) answers the count. Keys reach the window in the order they were
// sent, through any keyboard hook on the way, so once the marker is counted every key sent
// before it has been read.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT kReadyMessage = WM_APP + 1;
constexpr UINT kQuietMessage = WM_APP + 2;
constexpr UINT kMarkersMessage = WM_APP + 3;

struct Options {
    std::wstring title;
    std::wstring log;
    std::wstring ready;
    std::wstring childText;
    std::wstring times;
    std::wstring chars;
    std::wstring activations;
    bool decoy = false;
    bool chromium = false;
    int minGapMs = 0;
    int minHoldMs = 0;
    int maxLength = 0;
    int gameChatMs = -1;  // -1: not a game's chat
    bool ctrlEnter = false;
    bool hasChild = false;
    bool minimized = false;
    bool hidden = false;
    bool ime = false;
    int hangSeconds = 0;
    int closeAfterMs = -1;  // -1: stays open
    int x = 100;
    int y = 100;
};

Options g_options;
HWND g_main = nullptr;
HWND g_edit = nullptr;
HWND g_focus = nullptr;  // the control that takes the keys: the edit, or the --chromium box
bool g_keyFromInput = false;  // --chromium: a key from the keyboard input went down, its character may follow
WNDPROC g_editProc = nullptr;
int g_linesLogged = 0;
int g_markers = 0;
ULONGLONG g_closeAt = 0;  // --close-after-first: when the window goes; 0: not set
double g_firstKeyTime = 0;  // when the first key of the line now in the edit arrived; 0: none yet
LONG g_keyTime = 0;         // --chars: GetMessageTime of the last key read, for the character it makes
bool g_anyChar = false;
std::wstring g_heldChars;   // --min-hold: the characters of the key that is down
bool g_typingHeld = false;  // --min-hold: those characters are being typed now
LONG g_lastCharKeyTime = 0;
bool g_lastCharDropped = false;
wchar_t g_lastChar = 0;
bool g_droppedHighHalf = false;  // --max-length: the first half of a pair was dropped
bool g_chatOpen = false;    // --game-chat: the box is open
LONG g_chatOpenedAt = 0;    // the key time of the Enter that opened it
std::wstring g_chatLost;    // the characters lost while it opened

double Now() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks - 116444736000000000ULL) / 1e7;  // 100 ns since 1601 -> s since 1970
}
std::wstring g_composition;  // --ime: the letters typed since the composition opened
bool g_wasMinimized = false;

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

std::wstring ReadUtf8File(const std::wstring& path) {
    std::string bytes;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) {
        fwprintf(stderr, L"e2e_target: cannot read %ls\n", path.c_str());
        std::exit(2);
    }
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    fclose(f);
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
    return FromUtf8(bytes);
}

// One write per line, straight to the file: nothing sits in a buffer if the process is killed.
void AppendTo(const std::wstring& path, const std::string& bytes) {
    const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

void AppendLog(const std::wstring& line) { AppendTo(g_options.log, ToUtf8(line) + "\n"); }

std::wstring EditText() {
    const int length = GetWindowTextLengthW(g_edit);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int n = GetWindowTextW(g_edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return text;
}

void WriteReady() {
    if (g_options.ready.empty()) return;
    FILE* f = _wfopen(g_options.ready.c_str(), L"wb");
    if (f == nullptr) return;
    fprintf(f, "hwnd=%llu pid=%lu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(g_main)),
            GetCurrentProcessId());
    fclose(f);
}

// Enter reaches the edit as WM_CHAR '\r' whether it came as the Enter key or as a typed carriage
// return; a single-line edit would only beep at it.
// The marker key, wherever the focus is in the window: counted on its press, dropped.
bool Marker(UINT message, WPARAM wParam) {
    if (wParam != VK_F24 || (message != WM_KEYDOWN && message != WM_KEYUP)) return false;
    if (message == WM_KEYDOWN) ++g_markers;
    return true;
}

// --chars and --min-gap: logs the character and tells whether it is dropped.
bool DropCharacter(wchar_t c) {
    const bool secondHalf = c >= 0xDC00 && c <= 0xDFFF && g_lastChar >= 0xD800 && g_lastChar <= 0xDBFF;
    bool dropped = false;
    if (secondHalf)
        dropped = g_lastCharDropped;
    else if (g_options.minGapMs > 0 && g_anyChar)
        dropped = g_keyTime - g_lastCharKeyTime < g_options.minGapMs;
    if (!secondHalf) g_lastCharKeyTime = g_keyTime;
    g_anyChar = true;
    g_lastChar = c;
    g_lastCharDropped = dropped;
    if (!g_options.chars.empty()) {
        char line[96];
        std::snprintf(line, sizeof line, "%ld %.4f %s %04X\n", static_cast<long>(g_keyTime), Now(),
                      dropped ? "dropped" : "kept", static_cast<unsigned>(c));
        AppendTo(g_options.chars, line);
    }
    return dropped;
}

bool IsLowHalf(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// --max-length: whether the box is full for this character.
bool PastMaxLength(wchar_t c) {
    if (g_options.maxLength <= 0 || c < 0x20) return false;  // Enter and the control characters pass
    if (IsLowHalf(c)) return std::exchange(g_droppedHighHalf, false);
    int characters = 0;
    for (wchar_t u : EditText())
        if (!IsLowHalf(u)) ++characters;
    const bool dropped = characters >= g_options.maxLength;
    g_droppedHighHalf = dropped && c >= 0xD800 && c <= 0xDBFF;
    return dropped;
}

// --game-chat: whether the character is taken by the game rather than typed into the box.
bool GameTakes(wchar_t c) {
    const LONG keyTime = GetMessageTime();
    if (!g_chatOpen) {
        if (c == L'\r') {
            g_chatOpen = true;
            g_chatOpenedAt = keyTime;
        } else {
            AppendLog(L"ACTION:" + std::wstring(1, c));
        }
        return true;
    }
    if (c == L'\r') {
        if (!g_chatLost.empty()) AppendLog(L"LOST:" + std::exchange(g_chatLost, std::wstring()));
        g_chatOpen = false;
        return false;  // the message is sent as any line is
    }
    if (keyTime - g_chatOpenedAt < g_options.gameChatMs) {
        g_chatLost += c;
        return true;
    }
    return false;
}

LRESULT CALLBACK EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Marker(message, wParam)) return 0;
    if (message == WM_CHAR && g_options.ctrlEnter) {
        if (wParam == L'\r') {
            SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\u21B5"));
            return 0;
        }
        if (wParam == L'\n') wParam = L'\r';  // Ctrl+Enter sends
    }
    if (message == WM_CHAR && g_options.gameChatMs >= 0 && GameTakes(static_cast<wchar_t>(wParam))) return 0;
    if (message == WM_CHAR && g_options.minHoldMs > 0 && !g_typingHeld) {
        g_heldChars += static_cast<wchar_t>(wParam);
        return 0;
    }
    if (message == WM_CHAR && DropCharacter(static_cast<wchar_t>(wParam))) return 0;
    if (message == WM_CHAR && PastMaxLength(static_cast<wchar_t>(wParam))) return 0;
    if (wParam == VK_F10 && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP ||
                             message == WM_SYSKEYUP)) {
        AppendLog(message == WM_KEYDOWN || message == WM_SYSKEYDOWN ? L"KEY:F10" : L"KEYUP:F10");
        return 0;
    }
    // The keys Windows leaves unassigned (0x97 to 0x9F) type nothing; Ulmora ends each line with one
    // to see it read, so it belongs to the line before, not to the next one.
    const bool unassigned = (message == WM_KEYDOWN || message == WM_KEYUP) && wParam >= 0x97 && wParam <= 0x9F;
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR) && !unassigned &&
        g_firstKeyTime == 0)
        g_firstKeyTime = Now();
    if (message == WM_SETTEXT) g_firstKeyTime = 0;  // emptied after a line, or set from outside
    if (message == WM_CHAR && wParam == L'\r') {
        AppendLog(EditText());
        if (!g_options.times.empty()) {
            char times[64];
            std::snprintf(times, sizeof times, "%.4f %.4f\n", g_firstKeyTime, Now());
            AppendTo(g_options.times, times);
        }
        SetWindowTextW(g_edit, L"");
        ++g_linesLogged;
        if (g_linesLogged == 1 && g_options.hangSeconds > 0) Sleep(static_cast<DWORD>(g_options.hangSeconds) * 1000);
        if (g_linesLogged == 1 && g_options.closeAfterMs == 0) {
            DestroyWindow(g_main);  // the edit goes with it: nothing of it may be touched after this
            return 0;
        }
        if (g_linesLogged == 1 && g_options.closeAfterMs > 0)
            g_closeAt = GetTickCount64() + static_cast<ULONGLONG>(g_options.closeAfterMs);
        return 0;
    }
    return CallWindowProcW(g_editProc, window, message, wParam, lParam);
}

// --chromium: the box types the characters it was let have into the hidden edit, which logs them.
LRESULT CALLBACK ChromiumBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Marker(message, wParam)) return 0;
    if (message == WM_CHAR) {
        SendMessageW(g_edit, WM_CHAR, wParam, lParam);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// --chromium: whether a message for the box goes on to it. A key-down from the keyboard input has
// moved the thread's key state by the time it is read; a posted one has not. The character of such
// a key comes next, from TranslateMessage; any other is a posted one.
bool ChromiumBoxTakes(const MSG& message) {
    const auto posted = [&](const wchar_t* name) {
        wchar_t line[64];
        std::swprintf(line, 64, L"POSTED:%ls %04X", name, static_cast<unsigned>(message.wParam));
        AppendLog(line);
        return false;
    };
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (message.wParam == VK_F24) return true;
        if ((GetKeyState(static_cast<int>(message.wParam)) & 0x8000) == 0)
            return posted(message.message == WM_KEYDOWN ? L"WM_KEYDOWN" : L"WM_SYSKEYDOWN");
        g_keyFromInput = true;
        return true;
    case WM_CHAR:
    case WM_SYSCHAR:
        if (!g_keyFromInput) return posted(message.message == WM_CHAR ? L"WM_CHAR" : L"WM_SYSCHAR");
        g_keyFromInput = false;
        return true;
    default:
        return true;
    }
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        // Wherever activation comes from, typing lands in the edit.
        if (g_focus != nullptr) SetFocus(g_focus);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !g_options.activations.empty()) AppendTo(g_options.activations, "activated\n");
        // Like most programs, give the focus back to the edit whenever the window becomes active.
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && g_focus != nullptr) {
            SetFocus(g_focus);
            return 0;
        }
        break;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && g_wasMinimized && !g_options.activations.empty())
            AppendTo(g_options.activations, "restored\n");
        g_wasMinimized = wParam == SIZE_MINIMIZED;
        if (g_focus != nullptr && wParam != SIZE_MINIMIZED) {
            if (g_focus == g_edit)
                MoveWindow(g_edit, 10, 10, LOWORD(lParam) - 20, 24, TRUE);
            else
                MoveWindow(g_focus, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            // Wine leaves the focus on the frame of a window activated while minimised; the edit
            // takes it back once the window is restored.
            if (GetFocus() == window) SetFocus(g_focus);
        }
        return 0;
    case kReadyMessage:
        WriteReady();
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (Marker(message, wParam)) return 0;
        break;
    case kMarkersMessage:
        return g_markers;
    case kQuietMessage: {
        // Answered inside the sender's call, before any queued input is read: what waits is still
        // in the queue. Keys show as QS_KEY, and a character that TranslateMessage made of a key as
        // a posted message.
        if (HIWORD(GetQueueStatus(QS_KEY | QS_POSTMESSAGE)) != 0) return 0;
        return 1 + 2 * static_cast<LRESULT>(g_linesLogged) + (GetWindowTextLengthW(g_edit) > 0 ? 1 : 0);
    }
    case WM_CLOSE: {
        const std::wstring pending = EditText();
        if (!pending.empty()) AppendLog(L"PENDING:" + pending);
        DestroyWindow(window);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

Options ParseArguments() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    Options options;
    auto value = [&](int& i) -> std::wstring {
        if (i + 1 >= argc) {
            fwprintf(stderr, L"e2e_target: %ls needs a value\n", argv[i]);
            std::exit(2);
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--title") {
            options.title = value(i);
        } else if (arg == L"--title-file") {
            options.title = ReadUtf8File(value(i));
        } else if (arg == L"--log") {
            options.log = value(i);
        } else if (arg == L"--ready") {
            options.ready = value(i);
        } else if (arg == L"--minimized") {
            options.minimized = true;
        } else if (arg == L"--ime") {
            options.ime = true;
        } else if (arg == L"--hidden") {
            options.hidden = true;
        } else if (arg == L"--hang-after-first") {
            options.hangSeconds = _wtoi(value(i).c_str());
        } else if (arg == L"--child-text") {
            options.childText = value(i);
            options.hasChild = true;
        } else if (arg == L"--child-text-file") {
            options.childText = ReadUtf8File(value(i));
            options.hasChild = true;
        } else if (arg == L"--close-after-first") {
            options.closeAfterMs = _wtoi(value(i).c_str());
        } else if (arg == L"--times") {
            options.times = value(i);
        } else if (arg == L"--chars") {
            options.chars = value(i);
        } else if (arg == L"--activations") {
            options.activations = value(i);
        } else if (arg == L"--decoy") {
            options.decoy = true;
        } else if (arg == L"--chromium") {
            options.chromium = true;
        } else if (arg == L"--min-hold") {
            options.minHoldMs = _wtoi(value(i).c_str());
        } else if (arg == L"--max-length") {
            options.maxLength = _wtoi(value(i).c_str());
        } else if (arg == L"--game-chat") {
            options.gameChatMs = _wtoi(value(i).c_str());
        } else if (arg == L"--ctrl-enter") {
            options.ctrlEnter = true;
        } else if (arg == L"--min-gap") {
            options.minGapMs = _wtoi(value(i).c_str());
        } else if (arg == L"--pos") {
            options.x = _wtoi(value(i).c_str());
            options.y = _wtoi(value(i).c_str());
        } else {
            fwprintf(stderr, L"e2e_target: unknown option %ls\n", arg.c_str());
            std::exit(2);
        }
    }
    LocalFree(argv);
    if (options.log.empty()) {
        fwprintf(stderr, L"e2e_target: --log is required\n");
        std::exit(2);
    }
    return options;
}

bool KeyDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// --min-hold: a key went up `held` ms after it went down; what it made is typed or dropped.
void KeyLetGo(LONG held) {
    if (g_heldChars.empty()) return;
    const wchar_t last = g_heldChars.back();
    if (last >= 0xD800 && last <= 0xDBFF) return;  // the pair's second half is still to come
    const std::wstring chars = std::move(g_heldChars);
    g_heldChars.clear();
    if (held < g_options.minHoldMs) {
        std::wstring shown;
        for (wchar_t c : chars) shown += c == L'\r' ? std::wstring(L"{ENTER}") : std::wstring(1, c);
        AppendLog(L"SHORT:" + shown);
        return;
    }
    g_typingHeld = true;
    for (wchar_t c : chars) SendMessageW(g_edit, WM_CHAR, c, 0);
    g_typingHeld = false;
}

// --ime: what the input method takes out of the queue before the program sees it. Keys reach it
// before TranslateMessage, as they reach a real input method.
bool InputMethodTakes(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.hwnd != g_edit) return false;
    const WPARAM key = message.wParam;
    if (key >= 'A' && key <= 'Z' && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU)) {
        const bool upper = KeyDown(VK_SHIFT) != ((GetKeyState(VK_CAPITAL) & 1) != 0);
        g_composition += static_cast<wchar_t>(upper ? key : key + 32);
        return true;
    }
    if (g_composition.empty()) return false;
    if ((key >= '0' && key <= '9') || key == VK_SPACE) {
        SendMessageW(g_edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"字"));
        g_composition.clear();
        return true;
    }
    if (key == VK_RETURN) {
        SendMessageW(g_edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(g_composition.c_str()));
        g_composition.clear();
        return true;
    }
    return false;
}

}  // namespace

int main() {
    g_options = ParseArguments();
    const HINSTANCE instance = GetModuleHandleW(nullptr);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = g_options.chromium ? L"Chrome_WidgetWin_1" : L"UlmoraE2ETarget";
    RegisterClassW(&windowClass);

    g_main = CreateWindowExW(0, windowClass.lpszClassName, g_options.title.c_str(), WS_OVERLAPPEDWINDOW,
                             g_options.x, g_options.y, 420, 120, nullptr, nullptr, instance, nullptr);
    // ES_AUTOHSCROLL: without it a single-line edit stops taking text at its width.
    const DWORD editShown = g_options.chromium ? 0 : WS_VISIBLE;
    g_edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | editShown | WS_TABSTOP | ES_AUTOHSCROLL,
                             10, 10, 380, 24, g_main, reinterpret_cast<HMENU>(100), instance, nullptr);
    g_focus = g_edit;
    if (g_options.chromium) {
        // The page: a class of its own beside the window's.
        windowClass.lpfnWndProc = ChromiumBoxProc;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"Chrome_RenderWidgetHostHWND";
        RegisterClassW(&windowClass);
        RECT client{};
        GetClientRect(g_main, &client);
        g_focus = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                                  client.bottom, g_main, nullptr, instance, nullptr);
    }
    g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(g_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc)));
    if (g_options.decoy) {
        CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 44, 380, 24, g_main,
                        reinterpret_cast<HMENU>(102), instance, nullptr);
    }
    if (g_options.hasChild) {
        CreateWindowExW(0, L"STATIC", g_options.childText.c_str(), WS_CHILD | WS_VISIBLE, 10, 44, 380, 20,
                        g_main, reinterpret_cast<HMENU>(101), instance, nullptr);
    }

    if (!g_options.hidden) {
        ShowWindow(g_main, g_options.minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
        UpdateWindow(g_main);
        if (!g_options.minimized) SetForegroundWindow(g_main);
    }
    SetFocus(g_focus);
    PostMessageW(g_main, kReadyMessage, 0, 0);

    // The close after the first line is checked between messages, not left to WM_TIMER: a timer
    // message comes only once the queue is empty, and keys arriving every few milliseconds would
    // put it off for as long as they come.
    MSG message;
    for (;;) {
        if (g_closeAt != 0) {
            const ULONGLONG now = GetTickCount64();
            if (now >= g_closeAt) {
                g_closeAt = 0;
                DestroyWindow(g_main);
                continue;
            }
            if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(g_closeAt - now), QS_ALLINPUT,
                                            MWMO_INPUTAVAILABLE);
                continue;
            }
            if (message.message == WM_QUIT) break;
        } else if (GetMessageW(&message, nullptr, 0, 0) <= 0) {
            break;
        }
        if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) g_keyTime = message.time;
        if (g_options.minHoldMs > 0 && message.message == WM_KEYUP && message.hwnd == g_edit &&
            message.wParam != VK_F24) {
            DispatchMessageW(&message);
            KeyLetGo(static_cast<LONG>(message.time - static_cast<DWORD>(g_keyTime)));
            continue;
        }
        if (g_options.ime && InputMethodTakes(message)) continue;
        if (g_options.chromium && message.hwnd == g_focus && !ChromiumBoxTakes(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
