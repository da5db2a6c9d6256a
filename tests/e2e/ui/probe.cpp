// e2e_probe.exe: reads the real windows for the end-to-end tests, from outside the program under
// test, and presses buttons of message boxes and dialogs. Each call does one thing and prints one
// JSON document (UTF-8) on stdout:
//
//   e2e_probe.exe window TITLE     the top-level window with exactly this title: its client area on
//                                  the screen, its caption, and every child control in z-order with
//                                  class, text, id, styles, rectangle in client coordinates, check
//                                  state and list items; the focused control; the tab order
//   e2e_probe.exe dialogs          every visible top-level dialog (#32770): title, texts of its
//                                  static controls, whether it shows an icon, its buttons
//   e2e_probe.exe press HWND ID    clicks the button ID of the dialog HWND (BM_CLICK)
//   e2e_probe.exe settext HWND ID TEXT-UTF8   sets the text of control ID of window HWND
//   e2e_probe.exe close TITLE      asks the top-level window with this title to close (WM_CLOSE)
//   e2e_probe.exe dpi              the system DPI
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::string Json(const std::wstring& text) {
    std::string out = "\"";
    for (unsigned char c : Utf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT reaches controls of other processes too, unlike GetWindowText.
    // A window that does not answer within a second reads as empty, so a hung program cannot hang
    // the probe.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 1000, &copied))
        return {};
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

std::string Hwnd(HWND window) { return std::to_string(reinterpret_cast<std::uintptr_t>(window)); }

HWND FindTitle(const std::wstring& title) {
    struct Search {
        const std::wstring* title;
        HWND found;
    } search{&title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (IsWindowVisible(window) && TextOf(window) == *s->title && ClassOf(window) != L"#32770") {
                s->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string RectJson(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
           std::to_string(r.bottom - r.top) + "]";
}

RECT ClientRectOf(HWND child, HWND parent) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

int Window(const std::wstring& title) {
    HWND window = FindTitle(title);
    if (!window) {
        std::printf("{\"found\":false}\n");
        return 1;
    }
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT frame{};
    GetWindowRect(window, &frame);
    std::string out = "{\"found\":true,\"hwnd\":" + Hwnd(window) + ",\"caption\":" + Json(TextOf(window)) +
                      ",\"client\":[" + std::to_string(origin.x) + "," + std::to_string(origin.y) + "," +
                      std::to_string(client.right) + "," + std::to_string(client.bottom) + "]" +
                      ",\"frame\":" + RectJson(frame) + ",\"style\":" +
                      std::to_string(static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE))) +
                      ",\"icon\":" + (SendMessageW(window, WM_GETICON, ICON_BIG, 0) || SendMessageW(window, WM_GETICON, ICON_SMALL2, 0) ? "true" : "false") +
                      ",\"controls\":[";
    bool first = true;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const std::wstring cls = ClassOf(child);
        out += first ? "" : ",";
        first = false;
        out += "{\"hwnd\":" + Hwnd(child) + ",\"id\":" + std::to_string(GetDlgCtrlID(child)) + ",\"class\":" + Json(cls) +
               ",\"text\":" + Json(TextOf(child)) + ",\"style\":" +
               std::to_string(static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE))) + ",\"exstyle\":" +
               std::to_string(static_cast<unsigned long>(GetWindowLongW(child, GWL_EXSTYLE))) + ",\"rect\":" +
               RectJson(ClientRectOf(child, window)) + ",\"visible\":" + (IsWindowVisible(child) ? "true" : "false");
        if (_wcsicmp(cls.c_str(), L"Button") == 0)
            out += ",\"checked\":" + std::to_string(SendMessageW(child, BM_GETCHECK, 0, 0));
        if (_wcsicmp(cls.c_str(), L"ListBox") == 0) {
            out += ",\"items\":[";
            const LRESULT count = SendMessageW(child, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                std::wstring item(static_cast<std::size_t>(SendMessageW(child, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
                const LRESULT n = SendMessageW(child, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
                item.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
                out += (i ? "," : "") + Json(item);
            }
            out += "]";
        }
        out += "}";
    }
    out += "],\"focus\":" + Hwnd(FocusOf(window)) + ",\"tab\":[";
    // The keyboard order, as the dialog manager walks it from the first control.
    HWND start = GetNextDlgTabItem(window, nullptr, FALSE);
    HWND item = start;
    for (int i = 0; item && i < 64; ++i) {
        out += (i ? "," : "") + Hwnd(item);
        item = GetNextDlgTabItem(window, item, FALSE);
        if (item == start) break;
    }
    out += "]}";
    std::printf("%s\n", out.c_str());
    return 0;
}

int Dialogs() {
    std::string out = "[";
    struct Collect {
        std::string* out;
        bool first;
    } collect{&out, true};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Collect*>(param);
            if (!IsWindowVisible(window) || ClassOf(window) != L"#32770") return TRUE;
            std::string texts = "[", buttons = "[";
            bool icon = false, firstText = true, firstButton = true;
            for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                const std::wstring cls = ClassOf(child);
                const LONG style = GetWindowLongW(child, GWL_STYLE);
                if (_wcsicmp(cls.c_str(), L"Static") == 0) {
                    if ((style & SS_TYPEMASK) == SS_ICON) {
                        if (IsWindowVisible(child) && SendMessageW(child, STM_GETICON, 0, 0)) icon = true;
                    } else if (IsWindowVisible(child)) {
                        texts += (firstText ? "" : ",") + Json(TextOf(child));
                        firstText = false;
                    }
                } else if (_wcsicmp(cls.c_str(), L"Button") == 0 && IsWindowVisible(child)) {
                    buttons += std::string(firstButton ? "" : ",") + "{\"id\":" + std::to_string(GetDlgCtrlID(child)) +
                               ",\"text\":" + Json(TextOf(child)) + "}";
                    firstButton = false;
                }
            }
            HWND owner = GetWindow(window, GW_OWNER);
            *c->out += std::string(c->first ? "" : ",") + "{\"hwnd\":" + Hwnd(window) + ",\"title\":" + Json(TextOf(window)) +
                       ",\"owner\":" + Hwnd(owner) + ",\"icon\":" + (icon ? "true" : "false") + ",\"texts\":" + texts +
                       "],\"buttons\":" + buttons + "]}";
            c->first = false;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&collect));
    std::printf("%s]\n", out.c_str());
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring command = argv[1];
    if (command == L"window" && argc >= 3) return Window(argv[2]);
    if (command == L"dialogs") return Dialogs();
    if (command == L"press" && argc >= 4) {
        HWND dialog = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(_wtoi64(argv[2])));
        HWND button = GetDlgItem(dialog, _wtoi(argv[3]));
        if (!button) return 1;
        PostMessageW(button, BM_CLICK, 0, 0);
        return 0;
    }
    if (command == L"settext" && argc >= 5) {
        HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(_wtoi64(argv[2])));
        HWND control = GetDlgItem(window, _wtoi(argv[3]));
        if (!control) return 1;
        return SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[4])) ? 0 : 1;
    }
    if (command == L"close" && argc >= 3) {
        HWND window = FindTitle(argv[2]);
        if (!window) return 1;
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == L"dpi") {
        HDC screen = GetDC(nullptr);
        std::printf("%d\n", GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
        return 0;
    }
    return 2;
}
