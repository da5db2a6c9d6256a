// e2e_probe.exe: reads the real windows for the end-to-end tests, from outside the program under
// test, and presses buttons of message boxes and dialogs. Each call does one thing and prints one
// JSON document (UTF-8) on stdout:
//
//   e2e_probe.exe window TITLE     the top-level window with exactly this title: its client area on
//                                  the screen, its caption, and every child control in z-order with
//                                  class, text, id, styles, rectangle in client coordinates, check
//                                  state, an edit's selection, list item count and the first 200
//                                  items; the focused control; the tab order
//   e2e_probe.exe dialogs          every visible top-level dialog (#32770): title, texts of its
//                                  static controls, whether it shows an icon, its buttons, whether
//                                  it is in front and its focused control (class and text) or null
//   e2e_probe.exe press HWND ID    clicks the button ID of the dialog HWND (BM_CLICK)
//   e2e_probe.exe settext HWND ID TEXT-UTF8   sets the text of control ID of window HWND
//   e2e_probe.exe close TITLE      asks the top-level window with this title to close (WM_CLOSE)
//   e2e_probe.exe dpi              the system DPI
//   e2e_probe.exe windows TITLE    the handles of every visible top-level window with this title
//   e2e_probe.exe ofclass CLASS    the handles of every visible top-level window of this class
//                                  (a program of Wine's, whose title follows the locale), topmost first
//   Wherever a call takes a TITLE, "hwnd:N" names the window with the handle N instead.
//   e2e_probe.exe handle HWND      like window, for the top-level window with this handle (an empty
//                                  title names no window)
//   e2e_probe.exe closehwnd HWND   asks the window with this handle to close (WM_CLOSE)
//   e2e_probe.exe move HWND X Y    moves that window's top left corner to the screen point X, Y
//   e2e_probe.exe minimize HWND    minimises that window (posted, so a hung window cannot block)
//   e2e_probe.exe postkeys HWND TEXT-UTF8   posts the text to that window as a program that types in
//                                  the background does: WM_CHAR per UTF-16 unit, then Enter's
//                                  WM_KEYDOWN and WM_KEYUP
//   e2e_probe.exe items TITLE FROM the list box of that window: its item count and the items from
//                                  index FROM on
//   e2e_probe.exe ping TITLE       whether the window with this title handles a message within 2 s
//   e2e_probe.exe process TITLE    what the process of that window holds: handle count, GDI and USER
//                                  objects, private bytes, and its windows counted from outside.
//                                  A figure the system does not provide is null, with its error.
//   e2e_probe.exe quiet HWND       asks an e2e target window (its WM_APP + 2 answer, within 2 s)
//                                  whether keys still wait in its queue, how many lines it has logged
//                                  and whether text without its Enter is pending in its edit
//   e2e_probe.exe drain HWND       types the marker key F24 into the window in front, which must be
//                                  that e2e target, and waits up to 10 s until the target has
//                                  counted it (WM_APP + 3): every key sent before has then been read;
//                                  then answers like quiet
//   e2e_probe.exe tips TITLE       the tooltips shown now for the window with this title: every
//                                  visible tooltip window it owns, with the text it shows and
//                                  whether it is a balloon
//   e2e_probe.exe popups TITLE     every visible top-level window of that window's process other than
//                                  itself (frames, tips, balloons): class, text, screen rectangle, styles
//   e2e_probe.exe cancelmode HWND  posts WM_CANCELMODE to that window, as the system does when a
//                                  dialog takes over: a window holding the mouse capture lets it go
//   e2e_probe.exe at X Y           the window WindowFromPoint reports at that screen point, seen from
//                                  outside the program: handle, class, text, its top-level window
//   e2e_probe.exe syscommand TITLE ID   posts WM_SYSCOMMAND ID to that window (a system-menu item)
//   e2e_probe.exe menuopen              whether a popup menu is showing
//   e2e_probe.exe setclip TEXT-UTF8 [EXTRA-UTF8]   puts the text on the clipboard (Unicode text),
//                                       and EXTRA's bytes in the registered format "Ulmora e2e"
//   e2e_probe.exe getclip               the clipboard's Unicode text and "Ulmora e2e" bytes (null
//                                       when it has none) and its format numbers
//   e2e_probe.exe holdclip MS FILE      holds the clipboard open MS ms; FILE gets "held T" and
//                                       "released T" (seconds since 1970) within that time
//   e2e_probe.exe post HWND MSG WPARAM LPARAM   posts that message to the window (the system's
//                                       news of a locked screen, say)
//   e2e_probe.exe pausepost PID MS HWND MSG WPARAM LPARAM   stops every thread of that process for
//                                       MS ms, as a computer asleep stops it, posts the message to
//                                       the window just before they go on, and prints the time
//                                       they went on (seconds since 1970)
//   e2e_probe.exe clipreader window|nowindow FILE   a clipboard history of the test's own: reads
//                                       the clipboard at every change until its stdin ends (see
//                                       ClipReader); FILE gets a line for each read
//   e2e_probe.exe clipreader atpaste FILE TITLE   one that holds the clipboard while the window
//                                       TITLE reads a Ctrl+V, then reads it as that window would
//                                       (ClipReaderAtPaste)
//   e2e_probe.exe keyaccess SUBKEY all|none   opens the key under HKEY_CURRENT_USER to everyone
//                                       or to nobody (its DACL), so that writes to it fail
//   e2e_probe.exe ulmoras               every main window of Ulmora (class Ulmora.Speak_Form), shown
//                                       or hidden: handle, process, visible, iconic, in front, and
//                                       whether its 自动喊话 box is ticked
//   e2e_probe.exe tray                  the icons of the notification area (Wine's stand-alone tray
//                                       window and its icon windows): handle, screen rectangle, and
//                                       how many of its pixels are the green of the sending mark
//   e2e_probe.exe trayclick HWND left|right   a click on that icon window, posted as the mouse
//                                       messages the tray turns into its owner's callback
//   e2e_probe.exe menukey VK            posts the key to the popup menu shown now (a menu's loop reads
//                                       every key of its thread, wherever the X focus is)
//   e2e_probe.exe dlgsend HWND ID MSG   sends MSG (no pointers) to control ID of dialog HWND and
//                                       prints its answer
//   e2e_probe.exe balloons              every balloon tooltip shown now, of any process, with its text
//   e2e_probe.exe holdhotkey MODS VK FILE   holds the hotkey (RegisterHotKey's modifiers and key)
//                                       until the process is ended; FILE gets "held" or "refused"
//   e2e_probe.exe multisz SUBKEY NAME   the texts of that REG_MULTI_SZ value under HKEY_CURRENT_USER
//                                       (null when there is none)
//   e2e_probe.exe holdfile PATH FILE    holds the file PATH open (others may read it, not write,
//                                       delete or replace it) until FILE.release exists, at most
//                                       60 s; FILE gets "held T" and "released T"
//   e2e_probe.exe serve                 answers the calls above read from stdin, one per line, until
//                                       stdin ends (see Serve)
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
// GetProcessMemoryInfo from kernel32 itself: no psapi.dll needed.
#define PSAPI_VERSION 2
#include <psapi.h>
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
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

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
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

// A top-level window's title as the system keeps it, read without a message: a program busy for a
// moment (loading a large file) is still found.
std::wstring TitleOf(HWND window) {
    std::wstring title(1024, L'\0');
    const int n = InternalGetWindowText(window, title.data(), static_cast<int>(title.size()));
    title.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return title;
}

HWND FindTitle(const std::wstring& title) {
    // "hwnd:N" names one window of several with the same title (two Ulmoras at once).
    if (title.rfind(L"hwnd:", 0) == 0) {
        HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(_wtoi64(title.c_str() + 5)));
        return IsWindow(window) ? window : nullptr;
    }
    struct Search {
        const std::wstring* title;
        HWND found;
    } search{&title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            if (IsWindowVisible(window) && TitleOf(window) == *s->title && ClassOf(window) != L"#32770") {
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

// Whether the window's thread is in a menu loop (F10 or Alt opens one on a plain window).
bool InMenuMode(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
           (info.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE | GUI_POPUPMENUMODE)) != 0;
}

// Item `i` of a list box, read across processes.
std::wstring ListItem(HWND list, LRESULT i) {
    std::wstring item(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    const LRESULT n = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return item;
}

constexpr LRESULT kWindowItems = 200;

int Window(HWND window) {
    if (!window || !IsWindow(window)) {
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
                      ",\"iconic\":" + (IsIconic(window) ? "true" : "false") +
                      ",\"foreground\":" + (GetForegroundWindow() == window ? "true" : "false") +
                      ",\"menu\":" + (InMenuMode(window) ? "true" : "false") +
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
        if (_wcsicmp(cls.c_str(), L"Edit") == 0) {
            // The selection, [start, end] in characters: no pointers cross the process.
            const DWORD selection = static_cast<DWORD>(SendMessageW(child, EM_GETSEL, 0, 0));
            out += ",\"sel\":[" + std::to_string(LOWORD(selection)) + "," + std::to_string(HIWORD(selection)) + "]";
        }
        if (_wcsicmp(cls.c_str(), L"SysListView32") == 0) {
            // A list view's rows, and which of them are in view (no pointers cross the process).
            out += ",\"count\":" + std::to_string(SendMessageW(child, LVM_GETITEMCOUNT, 0, 0)) +
                   ",\"top\":" + std::to_string(SendMessageW(child, LVM_GETTOPINDEX, 0, 0)) +
                   ",\"perPage\":" + std::to_string(SendMessageW(child, LVM_GETCOUNTPERPAGE, 0, 0));
        }
        if (_wcsicmp(cls.c_str(), L"ListBox") == 0) {
            // Only the first items: each is a cross-process call, and with 32,767 lines loaded every
            // read of the window would take half a minute. "items" reads the rest.
            const LRESULT count = SendMessageW(child, LB_GETCOUNT, 0, 0);
            out += ",\"count\":" + std::to_string(count) + ",\"items\":[";
            for (LRESULT i = 0; i < count && i < kWindowItems; ++i) {
                out += (i ? "," : "") + Json(ListItem(child, i));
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

HWND HandleArg(const wchar_t* text) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(_wtoi64(text))); }

int Items(HWND window, long long from) {
    if (!window) {
        std::printf("{\"found\":false}\n");
        return 1;
    }
    HWND list = nullptr;
    for (HWND child = GetWindow(window, GW_CHILD); child && !list; child = GetWindow(child, GW_HWNDNEXT))
        if (_wcsicmp(ClassOf(child).c_str(), L"ListBox") == 0) list = child;
    if (!list) {
        std::printf("{\"found\":false}\n");
        return 1;
    }
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    std::string out = "{\"found\":true,\"count\":" + std::to_string(count) + ",\"items\":[";
    bool first = true;
    for (LRESULT i = from < 0 ? 0 : from; i < count; ++i) {
        out += (first ? "" : ",") + Json(ListItem(list, i));
        first = false;
    }
    // The selected items, the first one in view and how many fit, so a test can tell whether an
    // item is selected and in view.
    out += "],\"selected\":[";
    const LRESULT selectedCount = SendMessageW(list, LB_GETSELCOUNT, 0, 0);
    if (selectedCount > 0) {
        std::vector<int> selected(static_cast<std::size_t>(selectedCount));
        const LRESULT got = SendMessageW(list, LB_GETSELITEMS, static_cast<WPARAM>(selectedCount), reinterpret_cast<LPARAM>(selected.data()));
        for (LRESULT i = 0; i < got; ++i) out += (i ? "," : "") + std::to_string(selected[static_cast<std::size_t>(i)]);
    } else if (selectedCount == LB_ERR) {
        const LRESULT current = SendMessageW(list, LB_GETCURSEL, 0, 0);
        if (current != LB_ERR) out += std::to_string(current);
    }
    RECT inside{};
    GetClientRect(list, &inside);
    const LRESULT itemHeight = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
    out += "],\"top\":" + std::to_string(SendMessageW(list, LB_GETTOPINDEX, 0, 0)) +
           ",\"fit\":" + std::to_string(itemHeight > 0 ? (inside.bottom - inside.top) / itemHeight : 0) +
           ",\"itemHeight\":" + std::to_string(itemHeight) + "}";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::printf("\n");
    return 0;
}

// Handles of the process counted in the system's handle list, where GetProcessHandleCount answers 0
// (Wine does). -1 when the list cannot be read.
long long ListedHandles(DWORD pid) {
    using QuerySystem = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QuerySystem>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return -1;
    struct Entry {
        ULONG ownerPid;
        BYTE objectType;
        BYTE flags;
        USHORT value;
        PVOID object;
        ULONG access;
    };
    constexpr ULONG kSystemHandleInformation = 16;
    std::vector<unsigned char> buffer(1 << 20);
    for (int tries = 0; tries < 8; ++tries) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            const ULONG count = *reinterpret_cast<const ULONG*>(buffer.data());
            // The entries start at the pointer-aligned offset after the count.
            const auto* entries = reinterpret_cast<const Entry*>(buffer.data() + sizeof(void*));
            long long mine = 0;
            for (ULONG i = 0; i < count; ++i)
                if (entries[i].ownerPid == pid) ++mine;
            return mine;
        }
        buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
    }
    return -1;
}

// GDI objects of the process counted in its GDI handle table (the PEB's GdiSharedHandleTable, 24-byte
// entries whose type byte is 0 when free), where GetGuiResources is not implemented (Wine keeps
// one such table per process). Stock objects are left out, as GetGuiResources leaves them out.
// -1 when the table cannot be read.
long long TabledGdiObjects(HANDLE process) {
    using QueryProcess = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    if (!query) return -1;
    struct BasicInformation {
        LONG exitStatus;
        PVOID pebBaseAddress;
        ULONG_PTR affinityMask;
        LONG basePriority;
        ULONG_PTR uniqueProcessId;
        ULONG_PTR inheritedFromUniqueProcessId;
    } basic{};
    if (query(process, 0, &basic, sizeof(basic), nullptr) != 0 || !basic.pebBaseAddress) return -1;
    // Offset of GdiSharedHandleTable in the 64-bit PEB.
    constexpr std::size_t kTableOffset = 0xF8;
    PVOID table = nullptr;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, static_cast<const char*>(basic.pebBaseAddress) + kTableOffset, &table, sizeof(table),
                           &got) ||
        !table)
        return -1;
    struct Entry {
        unsigned long long object;
        ULONG owner;
        USHORT unique;
        BYTE type;
        BYTE flags;
        unsigned long long user;
    };
    static_assert(sizeof(Entry) == 24);
    constexpr std::size_t kEntries = 0x10000;
    std::vector<Entry> entries(kEntries);
    if (!ReadProcessMemory(process, table, entries.data(), entries.size() * sizeof(Entry), &got)) return -1;
    long long used = 0;
    for (std::size_t i = 0; i < got / sizeof(Entry); ++i) {
        const Entry& e = entries[i];
        const bool stock = (e.unique & 0x80) != 0;  // the stock flag, top bit of the extended type
        if (e.type != 0 && !stock) ++used;
    }
    return used;
}

// Bytes of the process's address space that are committed and private to it (its heaps, stacks and
// other allocations, no mapped files), added up region by region: what Windows reports as private
// bytes, where the memory counters leave PrivateUsage at 0 (Wine). Unlike resident pages it does not
// change when the system pages memory out or back in. -1 when the address space cannot be read.
long long CommittedPrivateBytes(HANDLE process) {
    unsigned long long total = 0;
    const char* at = nullptr;
    MEMORY_BASIC_INFORMATION region{};
    bool any = false;
    while (VirtualQueryEx(process, at, &region, sizeof(region)) == sizeof(region)) {
        any = true;
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return any ? static_cast<long long>(total) : -1;
}

std::string Figure(bool ok, unsigned long long value, DWORD error) {
    if (ok) return "{\"value\":" + std::to_string(value) + "}";
    return "{\"value\":null,\"error\":" + std::to_string(error) + "}";
}

int Process(HWND window) {
    if (!window) {
        std::printf("{\"found\":false}\n");
        return 1;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) {
        std::printf("{\"found\":true,\"pid\":%lu,\"open\":false,\"error\":%lu}\n", pid, GetLastError());
        return 1;
    }
    DWORD handles = 0;
    const bool handlesOk = GetProcessHandleCount(process, &handles) != FALSE;
    const DWORD handlesError = handlesOk ? 0 : GetLastError();
    // GetGuiResources answers 0 both for "none" and for failure; only the error code tells them apart.
    SetLastError(0);
    const DWORD gdi = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD gdiError = GetLastError();
    SetLastError(0);
    const DWORD user = GetGuiResources(process, GR_USEROBJECTS);
    const DWORD userError = GetLastError();
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    const bool memoryOk =
        GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory)) != FALSE;
    const DWORD memoryError = memoryOk ? 0 : GetLastError();
    const long long tabledGdi = TabledGdiObjects(process);
    const long long committedPrivate = CommittedPrivateBytes(process);
    CloseHandle(process);
    const long long listedHandles = ListedHandles(pid);

    // Windows of the process, top-level and child: a count of USER objects that needs no help from
    // GetGuiResources.
    struct Count {
        DWORD pid;
        unsigned long long windows;
    } count{pid, 0};
    EnumWindows(
        [](HWND top, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Count*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(top, &owner);
            if (owner != c->pid) return TRUE;
            ++c->windows;
            EnumChildWindows(
                top, [](HWND, LPARAM p) -> BOOL { ++reinterpret_cast<Count*>(p)->windows; return TRUE; }, param);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));

    const std::string out = "{\"found\":true,\"pid\":" + std::to_string(pid) +
                            ",\"handles\":" + Figure(handlesOk, handles, handlesError) +
                            ",\"gdi\":" + Figure(gdiError == 0, gdi, gdiError) +
                            ",\"user\":" + Figure(userError == 0, user, userError) +
                            ",\"private\":" + Figure(memoryOk, memory.PrivateUsage, memoryError) +
                            ",\"working_set\":" + Figure(memoryOk, memory.WorkingSetSize, memoryError) +
                            ",\"windows\":" + std::to_string(count.windows) +
                            ",\"listed_handles\":" + (listedHandles < 0 ? "null" : std::to_string(listedHandles)) +
                            ",\"tabled_gdi\":" + (tabledGdi < 0 ? "null" : std::to_string(tabledGdi)) +
                            ",\"committed_private\":" +
                            (committedPrivate < 0 ? "null" : std::to_string(committedPrivate)) + "}";
    std::printf("%s\n", out.c_str());
    return 0;
}

int Popups(HWND window) {
    if (!window) {
        std::printf("{\"found\":false}\n");
        return 1;
    }
    struct Collect {
        HWND main;
        DWORD pid;
        std::string out;
    } collect{window, 0, "{\"found\":true,\"popups\":["};
    GetWindowThreadProcessId(window, &collect.pid);
    EnumWindows(
        [](HWND top, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Collect*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(top, &owner);
            if (owner != c->pid || top == c->main || !IsWindowVisible(top)) return TRUE;
            RECT r{};
            GetWindowRect(top, &r);
            if (c->out.back() != '[') c->out += ",";
            c->out += "{\"hwnd\":" + Hwnd(top) + ",\"class\":" + Json(ClassOf(top)) + ",\"text\":" + Json(TextOf(top)) +
                      ",\"rect\":" + RectJson(r) + ",\"style\":" +
                      std::to_string(static_cast<unsigned long>(GetWindowLongW(top, GWL_STYLE))) + ",\"exstyle\":" +
                      std::to_string(static_cast<unsigned long>(GetWindowLongW(top, GWL_EXSTYLE))) + "}";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&collect));
    collect.out += "]}";
    std::printf("%s\n", collect.out.c_str());
    return 0;
}

int At(int x, int y) {
    HWND window = WindowFromPoint(POINT{x, y});
    HWND top = window ? GetAncestor(window, GA_ROOT) : nullptr;
    std::printf("{\"hwnd\":%s,\"class\":%s,\"text\":%s,\"top\":%s}\n", Hwnd(window).c_str(),
                Json(window ? ClassOf(window) : L"").c_str(), Json(window ? TextOf(window) : L"").c_str(),
                Hwnd(top).c_str());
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
            // Where typed keys go: whether the dialog is in front, and its thread's focused control.
            GUITHREADINFO thread{};
            thread.cbSize = sizeof(thread);
            std::string focus = "null";
            if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &thread) && thread.hwndFocus &&
                IsChild(window, thread.hwndFocus))
                focus = "{\"class\":" + Json(ClassOf(thread.hwndFocus)) + ",\"text\":" + Json(TextOf(thread.hwndFocus)) + "}";
            *c->out += std::string(c->first ? "" : ",") + "{\"hwnd\":" + Hwnd(window) + ",\"title\":" + Json(TextOf(window)) +
                       ",\"owner\":" + Hwnd(owner) + ",\"icon\":" + (icon ? "true" : "false") + ",\"texts\":" + texts +
                       "],\"buttons\":" + buttons + "],\"front\":" + (GetForegroundWindow() == window ? "true" : "false") +
                       ",\"focus\":" + focus + "}";
            c->first = false;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&collect));
    std::printf("%s]\n", out.c_str());
    return 0;
}

int Tips(HWND owner) {
    std::string out = "[";
    struct Collect {
        HWND owner;
        std::string* out;
        bool first;
    } collect{owner, &out, true};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* c = reinterpret_cast<Collect*>(param);
            if (!c->owner || GetWindow(window, GW_OWNER) != c->owner || !IsWindowVisible(window) ||
                _wcsicmp(ClassOf(window).c_str(), L"tooltips_class32") != 0)
                return TRUE;
            // A tooltip answers WM_GETTEXT with the text it shows.
            const bool balloon = (GetWindowLongW(window, GWL_STYLE) & 0x40) != 0;  // TTS_BALLOON
            *c->out += std::string(c->first ? "" : ",") + "{\"hwnd\":" + Hwnd(window) + ",\"text\":" +
                       Json(TextOf(window)) + ",\"balloon\":" + (balloon ? "true" : "false") + "}";
            c->first = false;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&collect));
    std::printf("%s]\n", out.c_str());
    return 0;
}

// The clipboard needs a window of ours as owner for SetClipboardData.
HWND ClipboardWindow() {
    return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

bool OpenClipboardSoon(HWND owner) {
    for (int i = 0; i < 100; ++i) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

const wchar_t kExtraFormat[] = L"Ulmora e2e";

bool PutBytes(UINT format, const void* bytes, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block) return false;
    std::memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return SetClipboardData(format, block) != nullptr;
}

int SetClip(const std::wstring& text, const wchar_t* extra) {
    HWND owner = ClipboardWindow();
    if (!OpenClipboardSoon(owner)) return 1;
    EmptyClipboard();
    bool ok = PutBytes(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    if (extra) {
        const std::string bytes = Utf8(extra);
        ok = ok && PutBytes(RegisterClipboardFormatW(kExtraFormat), bytes.data(), bytes.size());
    }
    CloseClipboard();
    DestroyWindow(owner);
    return ok ? 0 : 1;
}

int GetClip() {
    HWND owner = ClipboardWindow();
    if (!OpenClipboardSoon(owner)) return 1;
    std::string formats;
    for (UINT f = EnumClipboardFormats(0); f != 0; f = EnumClipboardFormats(f))
        formats += (formats.empty() ? "" : ",") + std::to_string(f);
    std::string text = "null";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = Json(chars);
            GlobalUnlock(data);
        }
    }
    std::string extra = "null";
    if (HANDLE data = GetClipboardData(RegisterClipboardFormatW(kExtraFormat))) {
        if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) {
            extra = Json(Wide(std::string(bytes, GlobalSize(data))));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    DestroyWindow(owner);
    std::printf("{\"text\":%s,\"extra\":%s,\"formats\":[%s]}\n", text.c_str(), extra.c_str(), formats.c_str());
    return 0;
}

// Seconds since 1970, the clock the drivers read.
double NowSeconds() {
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<double>(ticks - 116444736000000000ULL) / 1e7;
}

void AppendLine(const std::wstring& file, const std::string& line) {
    if (FILE* f = _wfopen(file.c_str(), L"ab")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

// See pausepost above.
int PausePost(DWORD pid, DWORD milliseconds, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    std::vector<HANDLE> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
        if (thread && SuspendThread(thread) != static_cast<DWORD>(-1))
            threads.push_back(thread);
        else if (thread)
            CloseHandle(thread);
    }
    CloseHandle(snapshot);
    Sleep(milliseconds);
    const BOOL posted = PostMessageW(window, message, wParam, lParam);
    for (HANDLE thread : threads) {
        ResumeThread(thread);
        CloseHandle(thread);
    }
    std::printf("{\"threads\":%zu,\"posted\":%s,\"resumed\":%.3f}\n", threads.size(), posted ? "true" : "false",
                NowSeconds());
    return threads.empty() || !posted ? 1 : 0;
}

// The file gets "held T" once the clipboard is open and "released T" just before it is closed.
int HoldClip(DWORD milliseconds, const std::wstring& file) {
    HWND owner = ClipboardWindow();
    if (!OpenClipboardSoon(owner)) return 1;
    AppendLine(file, "held " + std::to_string(NowSeconds()) + "\n");
    Sleep(milliseconds);
    AppendLine(file, "released " + std::to_string(NowSeconds()) + "\n");
    CloseClipboard();
    DestroyWindow(owner);
    return 0;
}

// The rest of a history's read, with the clipboard open already.
std::string ReadOpenClipboard() {
    static const wchar_t* const kMarks[] = {L"ExcludeClipboardContentFromMonitorProcessing",
                                            L"CanIncludeInClipboardHistory", L"CanUploadToCloudClipboard"};
    int marks = 0;
    for (const wchar_t* mark : kMarks) marks += IsClipboardFormatAvailable(RegisterClipboardFormatW(mark)) ? 1 : 0;
    std::string got = "null";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            got = Json(chars);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return "{\"got\":" + got + ",\"marks\":" + std::to_string(marks) + ",\"busy\":false}\n";
}

// One read of a clipboard history: {"got":TEXT or null,"marks":N,"busy":B}, N being how many of
// the formats that ask histories to leave the content alone were on the clipboard, B whether it
// could not be opened.
std::string ReadAsHistory(HWND opener) {
    if (!OpenClipboard(opener)) return "{\"got\":null,\"marks\":0,\"busy\":true}\n";
    return ReadOpenClipboard();
}

// WM_CLIPBOARDUPDATE may come sent or posted: the reader's window notes it either way.
bool g_clipboardChanged = false;

LRESULT CALLBACK ClipReaderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLIPBOARDUPDATE) {
        g_clipboardChanged = true;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND ClipReaderWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ClipReaderProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Ulmora.E2E.ClipReader";
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
}

DWORD WINAPI WaitForStdinEnd(void* done) {
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got != 0) {
    }
    static_cast<volatile LONG*>(done)[0] = 1;
    return 0;
}

// Reads the clipboard at once at every change, as clipboard histories and clipboard tools do, and
// ignores the formats that ask them not to (the worst of them). With a window it listens for the
// changes (AddClipboardFormatListener) and opens the clipboard with that window; without one it
// watches the sequence number and opens the clipboard without a window, so that the clipboard's
// owner cannot tell whose read it is. FILE gets "ready" once it watches, then a line per read.
int ClipReader(bool withWindow, const std::wstring& file) {
    volatile LONG done = 0;
    HANDLE waiter = CreateThread(nullptr, 0, WaitForStdinEnd, const_cast<LONG*>(&done), 0, nullptr);
    if (!waiter) return 1;
    HWND window = withWindow ? ClipReaderWindow() : nullptr;
    if (withWindow && (!window || !AddClipboardFormatListener(window))) return 1;
    AppendLine(file, "ready\n");
    DWORD last = GetClipboardSequenceNumber();
    while (!done) {
        if (withWindow) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            if (g_clipboardChanged) {
                g_clipboardChanged = false;
                AppendLine(file, ReadAsHistory(window));
            }
        } else {
            const DWORD now = GetClipboardSequenceNumber();
            if (now != last) {
                last = now;
                AppendLine(file, ReadAsHistory(nullptr));
            }
            Sleep(1);
        }
    }
    if (window) {
        RemoveClipboardFormatListener(window);
        DestroyWindow(window);
    }
    CloseHandle(waiter);
    return 0;
}

// A history whose read spoils the target's paste and looks like the target's own. A low-level
// keyboard hook sees a Ctrl+V handed to the system before the target can read it, and the clipboard
// is opened there and then with this program's window, so that the target's read, without a window,
// finds it held and pastes nothing. Behind the Ctrl+V goes a key no keyboard has: once the target
// has read its press (the key state it shares with this thread), it has handled the Ctrl+V, and the
// clipboard is read without a window, so that its owner cannot tell this read from the target's.
// FILE gets "ready", then a line per read.
enum class AtPaste { Idle, Held, Passed, Marked };  // Passed: the Ctrl+V's keys went by
AtPaste g_atPaste = AtPaste::Idle;
HWND g_atPasteWindow = nullptr;
constexpr WORD kAtPasteMarker = 0x9E;  // unassigned

LRESULT CALLBACK AtPasteHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const bool down = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
    if (code == HC_ACTION && g_atPaste == AtPaste::Idle && down && key->vkCode == 'V' &&
        GetAsyncKeyState(VK_CONTROL) < 0 && OpenClipboard(g_atPasteWindow))
        g_atPaste = AtPaste::Held;
    else if (code == HC_ACTION && g_atPaste == AtPaste::Held && !down &&
             (key->vkCode == VK_CONTROL || key->vkCode == VK_LCONTROL || key->vkCode == VK_RCONTROL))
        g_atPaste = AtPaste::Passed;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool SendMarker(bool press) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = kAtPasteMarker;
    input.ki.dwFlags = press ? 0 : KEYEVENTF_KEYUP;
    return SendInput(1, &input, sizeof input) == 1;
}

int ClipReaderAtPaste(const std::wstring& file, const wchar_t* targetTitle) {
    volatile LONG done = 0;
    HANDLE waiter = CreateThread(nullptr, 0, WaitForStdinEnd, const_cast<LONG*>(&done), 0, nullptr);
    if (!waiter) return 1;
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // a queue, to share the target's input
    const HWND target = FindWindowW(nullptr, targetTitle);
    const DWORD targetThread = target ? GetWindowThreadProcessId(target, nullptr) : 0;
    g_atPasteWindow = ClipReaderWindow();
    if (!targetThread || !g_atPasteWindow || !AttachThreadInput(GetCurrentThreadId(), targetThread, TRUE)) return 1;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, AtPasteHook, GetModuleHandleW(nullptr), 0);
    if (!hook) return 1;
    AppendLine(file, "ready\n");
    while (!done) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (g_atPaste == AtPaste::Passed && SendMarker(true)) g_atPaste = AtPaste::Marked;
        if (g_atPaste == AtPaste::Marked && GetKeyState(kAtPasteMarker) < 0) {
            SendMarker(false);
            CloseClipboard();
            AppendLine(file, OpenClipboard(nullptr) ? ReadOpenClipboard() : "{\"got\":null,\"marks\":0,\"busy\":true}\n");
            g_atPaste = AtPaste::Idle;
        }
    }
    if (g_atPaste != AtPaste::Idle) CloseClipboard();
    UnhookWindowsHookEx(hook);
    AttachThreadInput(GetCurrentThreadId(), targetThread, FALSE);
    CloseHandle(waiter);
    return 0;
}

int HoldFile(const std::wstring& path, const std::wstring& file) {
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) return 1;
    AppendLine(file, "held " + std::to_string(NowSeconds()) + "\n");
    const std::wstring release = file + L".release";
    for (int i = 0; i < 1200 && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
    CloseHandle(held);
    AppendLine(file, "released " + std::to_string(NowSeconds()) + "\n");
    return 0;
}

// The key under HKEY_CURRENT_USER (created when missing) open to everyone (a null DACL) or to
// nobody (an empty one): programs then fail to open it for reading or writing. Its owner may still
// change the DACL back.
int KeyAccess(const wchar_t* subkey, bool everyone) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, subkey, 0, nullptr, 0, WRITE_DAC, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 1;
    SECURITY_DESCRIPTOR descriptor;
    ACL empty;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    InitializeAcl(&empty, sizeof(empty), ACL_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, everyone ? nullptr : &empty, FALSE);
    const LONG result = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
    RegCloseKey(key);
    std::printf("{\"set\":%s}\n", result == ERROR_SUCCESS ? "true" : "false");
    return result == ERROR_SUCCESS ? 0 : 1;
}

std::vector<HWND> TopLevelOfClass(const wchar_t* name) {
    std::vector<HWND> found;
    for (HWND window = FindWindowExW(nullptr, nullptr, name, nullptr); window;
         window = FindWindowExW(nullptr, window, name, nullptr))
        found.push_back(window);
    return found;
}

int Ulmoras() {
    std::string out = "[";
    for (HWND window : TopLevelOfClass(L"Ulmora.Speak_Form")) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        int ticked = -1;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (_wcsicmp(ClassOf(child).c_str(), L"Button") == 0 && TextOf(child) == L"自动喊话")
                ticked = static_cast<int>(SendMessageW(child, BM_GETCHECK, 0, 0));
        out += std::string(out.size() > 1 ? "," : "") + "{\"hwnd\":" + Hwnd(window) + ",\"pid\":" + std::to_string(pid) +
               ",\"visible\":" + (IsWindowVisible(window) ? "true" : "false") +
               ",\"iconic\":" + (IsIconic(window) ? "true" : "false") +
               ",\"foreground\":" + (GetForegroundWindow() == window ? "true" : "false") +
               ",\"ticked\":" + std::to_string(ticked) + "}";
    }
    std::printf("%s]\n", out.c_str());
    return 0;
}

// The sending mark is a green disc: pixels clearly greener than they are red or blue.
int GreenPixels(const RECT& r) {
    HDC screen = GetDC(nullptr);
    int green = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = GetPixel(screen, x, y);
            if (c != CLR_INVALID && GetGValue(c) > 110 && GetGValue(c) > GetRValue(c) + 50 && GetGValue(c) > GetBValue(c) + 50)
                ++green;
        }
    ReleaseDC(nullptr, screen);
    return green;
}

int Tray() {
    std::string out = "[";
    for (HWND tray : TopLevelOfClass(L"__winex11_standalone_tray")) {
        for (HWND icon = FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr); icon;
             icon = FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr)) {
            RECT r{};
            GetWindowRect(icon, &r);
            out += std::string(out.size() > 1 ? "," : "") + "{\"hwnd\":" + Hwnd(icon) + ",\"tray\":" + Hwnd(tray) +
                   ",\"rect\":" + RectJson(r) + ",\"visible\":" + (IsWindowVisible(icon) ? "true" : "false") +
                   ",\"green\":" + std::to_string(GreenPixels(r)) + "}";
        }
    }
    std::printf("%s]\n", out.c_str());
    return 0;
}

int TrayClick(HWND icon, bool right) {
    if (!IsWindow(icon)) return 1;
    RECT r{};
    GetClientRect(icon, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
    PostMessageW(icon, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
    PostMessageW(icon, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    return 0;
}

int Balloons() {
    std::string out = "[";
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* text = reinterpret_cast<std::string*>(param);
            if (!IsWindowVisible(window) || _wcsicmp(ClassOf(window).c_str(), L"tooltips_class32") != 0 ||
                (GetWindowLongW(window, GWL_STYLE) & 0x40) == 0)  // TTS_BALLOON
                return TRUE;
            *text += std::string(text->size() > 1 ? "," : "") + "{\"hwnd\":" + Hwnd(window) + ",\"text\":" + Json(TextOf(window)) + "}";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    std::printf("%s]\n", out.c_str());
    return 0;
}

// The texts of a REG_MULTI_SZ value under HKEY_CURRENT_USER as a JSON list; null when it is missing
// or of another type. Read here rather than by `reg query`, whose output has no sure code page.
int MultiText(const wchar_t* subkey, const wchar_t* name) {
    DWORD size = 0;
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, subkey, name, RRF_RT_ANY, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ) {
        std::printf("null\n");
        return 0;
    }
    std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, subkey, name, RRF_RT_REG_MULTI_SZ, nullptr, data.data(), &size) != ERROR_SUCCESS) {
        std::printf("null\n");
        return 1;
    }
    std::string out = "[";
    for (const wchar_t* text = data.c_str(); *text; text += wcslen(text) + 1)
        out += std::string(out.size() > 1 ? "," : "") + Json(text);
    std::printf("%s]\n", out.c_str());
    return 0;
}

// Holds the hotkey as another program would, until it is ended.
int HoldHotkey(UINT modifiers, UINT key, const std::wstring& file) {
    const bool held = RegisterHotKey(nullptr, 1, modifiers, key) != FALSE;
    AppendLine(file, held ? "held\n" : "refused\n");
    if (!held) return 1;
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    }
    return 0;
}

}  // namespace

namespace {

int Run(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    const std::wstring command = argv[1];
    if (command == L"window" && argc >= 3) return Window(FindTitle(argv[2]));
    if (command == L"handle" && argc >= 3) return Window(HandleArg(argv[2]));
    if (command == L"items" && argc >= 4) return Items(FindTitle(argv[2]), _wtoi64(argv[3]));
    if (command == L"process" && argc >= 3) return Process(FindTitle(argv[2]));
    if (command == L"popups" && argc >= 3) return Popups(FindTitle(argv[2]));
    if (command == L"at" && argc >= 4) return At(_wtoi(argv[2]), _wtoi(argv[3]));
    if (command == L"ping" && argc >= 3) {
        HWND window = FindTitle(argv[2]);
        DWORD_PTR result = 0;
        const DWORD start = GetTickCount();
        const bool answered =
            window && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
        std::printf("{\"found\":%s,\"answers\":%s,\"ms\":%lu}\n", window ? "true" : "false",
                    answered ? "true" : "false", GetTickCount() - start);
        return answered ? 0 : 1;
    }
    if (command == L"drain" && argc >= 3) {
        HWND window = HandleArg(argv[2]);
        DWORD_PTR before = 0;
        bool counted = false;
        if (GetForegroundWindow() == window &&
            SendMessageTimeoutW(window, WM_APP + 3, 0, 0, SMTO_ABORTIFHUNG, 2000, &before) != 0) {
            INPUT marker[2]{};
            for (INPUT& input : marker) {
                input.type = INPUT_KEYBOARD;
                input.ki.wVk = VK_F24;
            }
            marker[1].ki.dwFlags = KEYEVENTF_KEYUP;
            if (SendInput(2, marker, sizeof(INPUT)) == 2) {
                for (int i = 0; i < 500 && !counted; ++i) {
                    DWORD_PTR now = 0;
                    counted = SendMessageTimeoutW(window, WM_APP + 3, 0, 0, SMTO_ABORTIFHUNG, 2000, &now) != 0 && now > before;
                    if (!counted) Sleep(20);
                }
            }
        }
        std::printf("{\"drained\":%s}\n", counted ? "true" : "false");
        return counted ? 0 : 1;
    }
    if (command == L"quiet" && argc >= 3) {
        HWND window = HandleArg(argv[2]);
        DWORD_PTR result = 0;
        const bool answered =
            IsWindow(window) && SendMessageTimeoutW(window, WM_APP + 2, 0, 0, SMTO_ABORTIFHUNG, 2000, &result) != 0;
        const bool waiting = !answered || result == 0;
        std::printf("{\"answered\":%s,\"waiting\":%s,\"lines\":%lld,\"pending\":%s}\n", answered ? "true" : "false",
                    waiting ? "true" : "false", waiting ? -1LL : static_cast<long long>((result - 1) / 2),
                    !waiting && (result - 1) % 2 ? "true" : "false");
        return 0;
    }
    if (command == L"closehwnd" && argc >= 3) {
        HWND window = HandleArg(argv[2]);
        if (!IsWindow(window)) return 1;
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (command == L"settitle" && argc >= 4) {
        // A target's title changed from outside, as a chat window counts its new messages.
        HWND window = HandleArg(argv[2]);
        DWORD_PTR result = 0;
        return IsWindow(window) && SendMessageTimeoutW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]),
                                                       SMTO_ABORTIFHUNG, 2000, &result) && result ? 0 : 1;
    }
    if (command == L"raise" && argc >= 3) {
        HWND window = HandleArg(argv[2]);
        if (!IsWindow(window)) return 1;
        BringWindowToTop(window);
        return SetForegroundWindow(window) ? 0 : 1;
    }
    if (command == L"move" && argc >= 5) {
        // Two Ulmoras open at the same place: one is moved aside so that both can be clicked.
        HWND window = HandleArg(argv[2]);
        if (!IsWindow(window)) return 1;
        return SetWindowPos(window, nullptr, _wtoi(argv[3]), _wtoi(argv[4]), 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
    }
    if (command == L"minimize" && argc >= 3) {
        HWND window = HandleArg(argv[2]);
        if (!IsWindow(window)) return 1;
        return ShowWindowAsync(window, SW_MINIMIZE) || IsIconic(window) ? 0 : 1;
    }
    if (command == L"postkeys" && argc >= 4) {
        HWND window = HandleArg(argv[2]);
        if (!IsWindow(window)) return 1;
        bool posted = true;
        for (const wchar_t* c = argv[3]; *c; ++c) posted = PostMessageW(window, WM_CHAR, *c, 1) && posted;
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC)) << 16;
        posted = PostMessageW(window, WM_KEYDOWN, VK_RETURN, scan | 1) && posted;
        posted = PostMessageW(window, WM_KEYUP, VK_RETURN, scan | 1 | (1LL << 30) | (1LL << 31)) && posted;
        return posted ? 0 : 1;
    }
    if (command == L"windows" && argc >= 3) {
        // Every visible top-level window with exactly this title, topmost first.
        struct Search {
            std::wstring title;
            std::string out;
        } search{argv[2], "["};
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                if (IsWindowVisible(window) && TitleOf(window) == s->title && ClassOf(window) != L"#32770")
                    s->out += std::string(s->out.size() > 1 ? "," : "") + Hwnd(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        std::printf("%s]\n", search.out.c_str());
        return 0;
    }
    if (command == L"ofclass" && argc >= 3) {
        struct Search {
            std::wstring cls;
            std::string out;
        } search{argv[2], "["};
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                if (IsWindowVisible(window) && _wcsicmp(ClassOf(window).c_str(), s->cls.c_str()) == 0)
                    s->out += std::string(s->out.size() > 1 ? "," : "") + Hwnd(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        std::printf("%s]\n", search.out.c_str());
        return 0;
    }
    if (command == L"dialogs") return Dialogs();
    if (command == L"ulmoras") return Ulmoras();
    if (command == L"tray") return Tray();
    if (command == L"trayclick" && argc >= 4) return TrayClick(HandleArg(argv[2]), std::wstring(argv[3]) == L"right");
    if (command == L"balloons") return Balloons();
    if (command == L"dlgsend" && argc >= 5) {
        HWND control = GetDlgItem(HandleArg(argv[2]), _wtoi(argv[3]));
        DWORD_PTR answer = 0;
        if (!control || !SendMessageTimeoutW(control, static_cast<UINT>(_wtoi(argv[4])), 0, 0, SMTO_ABORTIFHUNG, 2000, &answer))
            return 1;
        std::printf("{\"answer\":%llu}\n", static_cast<unsigned long long>(answer));
        return 0;
    }
    if (command == L"menukey" && argc >= 3) {
        HWND menu = FindWindowW(L"#32768", nullptr);
        if (!menu || !IsWindowVisible(menu)) return 1;
        const WPARAM key = static_cast<WPARAM>(_wtoi(argv[2]));
        PostMessageW(menu, WM_KEYDOWN, key, 1);
        PostMessageW(menu, WM_KEYUP, key, 0xC0000001);
        return 0;
    }
    if (command == L"holdhotkey" && argc >= 5)
        return HoldHotkey(static_cast<UINT>(_wtoi(argv[2])), static_cast<UINT>(_wtoi(argv[3])), argv[4]);
    if (command == L"tips" && argc >= 3) return Tips(FindTitle(argv[2]));
    if (command == L"cancelmode" && argc >= 3) {
        HWND window = HandleArg(argv[2]);
        if (!IsWindow(window)) return 1;
        return PostMessageW(window, WM_CANCELMODE, 0, 0) ? 0 : 1;
    }
    if (command == L"menus") {
        // Open popup menus (class #32768) with their screen rectangles.
        std::string out = "[";
        EnumWindows(
            [](HWND window, LPARAM param) -> BOOL {
                auto* text = reinterpret_cast<std::string*>(param);
                if (!IsWindowVisible(window) || ClassOf(window) != L"#32768") return TRUE;
                RECT rect{};
                GetWindowRect(window, &rect);
                *text += std::string(text->size() > 1 ? "," : "") + "{\"hwnd\":" + Hwnd(window) + ",\"rect\":[" +
                         std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right - rect.left) +
                         "," + std::to_string(rect.bottom - rect.top) + "]}";
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&out));
        std::printf("%s]\n", out.c_str());
        return 0;
    }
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
    if (command == L"syscommand" && argc >= 4) {
        HWND window = FindTitle(argv[2]);
        if (!window) return 1;
        return PostMessageW(window, WM_SYSCOMMAND, static_cast<WPARAM>(_wtoi(argv[3])), 0) ? 0 : 1;
    }
    if (command == L"menuopen") {
        HWND menu = FindWindowW(L"#32768", nullptr);
        std::printf("{\"open\":%s}\n", menu && IsWindowVisible(menu) ? "true" : "false");
        return 0;
    }
    if (command == L"multisz" && argc >= 4) return MultiText(argv[2], argv[3]);
    if (command == L"keyaccess" && argc >= 4) return KeyAccess(argv[2], std::wstring(argv[3]) == L"all");
    if (command == L"setclip" && argc >= 3) return SetClip(argv[2], argc >= 4 ? argv[3] : nullptr);
    if (command == L"getclip") return GetClip();
    if (command == L"holdfile" && argc >= 4) return HoldFile(argv[2], argv[3]);
    if (command == L"post" && argc >= 6)
        return PostMessageW(HandleArg(argv[2]), static_cast<UINT>(_wtoi(argv[3])), static_cast<WPARAM>(_wtoi64(argv[4])),
                            static_cast<LPARAM>(_wtoi64(argv[5])))
                   ? 0
                   : 1;
    if (command == L"pausepost" && argc >= 8)
        return PausePost(static_cast<DWORD>(_wtoi(argv[2])), static_cast<DWORD>(_wtoi(argv[3])), HandleArg(argv[4]),
                         static_cast<UINT>(_wtoi(argv[5])), static_cast<WPARAM>(_wtoi64(argv[6])),
                         static_cast<LPARAM>(_wtoi64(argv[7])));
    if (command == L"clipreader" && argc >= 5 && std::wstring(argv[2]) == L"atpaste")
        return ClipReaderAtPaste(argv[3], argv[4]);
    if (command == L"clipreader" && argc >= 4) return ClipReader(std::wstring(argv[2]) == L"window", argv[3]);
    if (command == L"holdclip" && argc >= 4) return HoldClip(static_cast<DWORD>(_wtoi(argv[2])), argv[3]);
    if (command == L"dpi") {
        HDC screen = GetDC(nullptr);
        std::printf("%d\n", GetDeviceCaps(screen, LOGPIXELSY));
        ReleaseDC(nullptr, screen);
        return 0;
    }
    return 2;
}

// One request per line on stdin: the arguments of a call, UTF-8, separated by U+001F. Each answer is
// the call's output followed by a line of U+001E and its exit code. Saves starting a Wine process per
// call, which costs a fifth of a second. Ends at the end of stdin.
int Serve() {
    _setmode(_fileno(stdout), _O_BINARY);
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char buffer[4096];
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end == std::string::npos) {
            DWORD got = 0;
            if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr) || got == 0) return 0;
            pending.append(buffer, got);
            continue;
        }
        const std::string request = pending.substr(0, end);
        pending.erase(0, end + 1);
        std::vector<std::wstring> args{L"e2e_probe.exe"};
        std::size_t from = 0;
        for (;;) {
            const std::size_t cut = request.find('\x1f', from);
            args.push_back(Wide(request.substr(from, cut == std::string::npos ? std::string::npos : cut - from)));
            if (cut == std::string::npos) break;
            from = cut + 1;
        }
        std::vector<wchar_t*> argv;
        for (std::wstring& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int code = Run(static_cast<int>(args.size()), argv.data());
        std::printf("\x1e%d\n", code);
        std::fflush(stdout);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && std::wstring(argv[1]) == L"serve") return Serve();
    return Run(argc, argv);
}
