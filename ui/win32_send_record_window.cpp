#include "ui/win32_send_record_window.h"

#include <commctrl.h>

#include <algorithm>

#include "app/window_ids.h"
#include "content/file_dialog.h"
#include "content/win32_scheme_file.h"
#include "platform/win32_guarded.h"
#include "platform/win32_text.h"
#include "ui/res/resource.h"
#include "ui/win32_form_controls.h"

namespace ulmora::win32 {
namespace {

constexpr wchar_t kClassName[] = L"Ulmora.SendRecord";
// Control ids away from IDOK and IDCANCEL, which Enter and Esc send.
constexpr int kListId = 101;
constexpr int kSaveId = 102;
constexpr int kClearId = 103;
// Sizes at 96 DPI.
constexpr int kMargin = 8;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;
constexpr int kColumnWidths[kRecordColumns] = {140, 130, 280, 320};
constexpr int kInitialWidth = 940;
constexpr int kInitialHeight = 420;
constexpr int kMinWidth = 320;
constexpr int kMinHeight = 200;
// The list takes the new rows at most this often.
constexpr UINT_PTR kUpdateTimer = 1;
constexpr UINT kUpdateMs = 100;

int Scaled(int at96, UINT dpi) { return MulDiv(at96, static_cast<int>(dpi), 96); }

// The system's message font, which comes at the system DPI, at `dpi`.
HFONT MessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(DpiOf(nullptr)));
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

}  // namespace

void AddSendRecordItem(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    // L: no letter of the system's own items or of the program's others.
    if (menu) AppendMenuW(menu, MF_STRING, ids::kSendRecordCommand, L"发送记录(&L)...");
}

bool IsSendRecordCommand(WPARAM command) { return (command & 0xFFF0) == ids::kSendRecordCommand; }

void SendRecordWindow::Attach(HINSTANCE instance, SendRecord& record, std::function<std::optional<Text>()> schemePath) {
    instance_ = instance;
    record_ = &record;
    schemePath_ = std::move(schemePath);
    record.OnChange([this] {
        if (window_) RecordChanged();
    });
}

void SendRecordWindow::Show() {
    if (!window_ && !Create()) {
        MessageBoxW(nullptr, L"无法打开发送记录窗口。", W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
}

void SendRecordWindow::SchemeChanged() {
    if (window_) SetWindowTextW(window_, W(RecordWindowTitle(schemePath_ ? schemePath_() : std::nullopt)));
}

void SendRecordWindow::Destroy() {
    if (window_) DestroyWindow(window_);
}

bool SendRecordWindow::Create() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_LISTVIEW_CLASSES;
    InitCommonControlsEx(&controls);
    static FormIcons icons;
    static const bool registered = RegisterFormClass(instance_, kClassName, WindowProc, IDI_ULMORA, icons);
    if (!registered) return false;

    dpi_ = DpiOf(nullptr);
    const Text title = RecordWindowTitle(schemePath_ ? schemePath_() : std::nullopt);
    // A window of its own, not owned by the main window: it keeps its taskbar button and stays
    // where it is while the main window is put away in the notification area.
    HWND window = CreateWindowExW(0, kClassName, W(title), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                  CW_USEDEFAULT, Scaled(kInitialWidth, dpi_), Scaled(kInitialHeight, dpi_), nullptr,
                                  nullptr, instance_, this);
    if (!window) return false;
    dpi_ = DpiOf(window);

    font_ = MessageFont(dpi_);

    // A virtual list: the rows stay in the record, the list asks for the cells it draws.
    list_ = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, 0, 0,
                            0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance_, nullptr);
    save_ = CreateWindowExW(0, L"BUTTON", L"保存为...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSaveId)), instance_, nullptr);
    clear_ = CreateWindowExW(0, L"BUTTON", L"清空", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                             window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kClearId)), instance_, nullptr);
    if (!list_ || !save_ || !clear_) {
        DestroyWindow(window_);
        return false;
    }
    for (HWND control : {list_, save_, clear_}) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP);
    for (int c = 0; c < kRecordColumns; ++c) {
        const Text heading = ColumnHeading(static_cast<RecordColumn>(c));
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<wchar_t*>(W(heading));
        column.cx = Scaled(kColumnWidths[c], dpi_);
        column.iSubItem = c;
        SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    Layout();
    shownAdded_ = record_->Added();
    const auto rows = static_cast<int>(record_->Size());
    ListView_SetItemCountEx(list_, rows, 0);
    if (rows > 0) ListView_EnsureVisible(list_, rows - 1, FALSE);
    return true;
}

void SendRecordWindow::Layout() {
    RECT client{};
    GetClientRect(window_, &client);
    const int margin = Scaled(kMargin, dpi_), width = Scaled(kButtonWidth, dpi_), height = Scaled(kButtonHeight, dpi_);
    const int buttonsTop = client.bottom - margin - height;
    MoveWindow(list_, margin, margin, std::max<int>(client.right - 2 * margin, 0),
               std::max(buttonsTop - 2 * margin, 0), TRUE);
    MoveWindow(clear_, client.right - margin - width, buttonsTop, width, height, TRUE);
    MoveWindow(save_, client.right - 2 * (margin + width), buttonsTop, width, height, TRUE);
}

void SendRecordWindow::RecordChanged() {
    if (updateDue_) return;
    updateDue_ = true;
    if (!SetTimer(window_, kUpdateTimer, kUpdateMs, nullptr)) {
        updateDue_ = false;
        ShowRows();
    }
}

void SendRecordWindow::ShowRows() {
    // The newest row stays in view while the last row was in view; a person who scrolled up keeps
    // the rows they look at, even as the oldest go.
    const int before = ListView_GetItemCount(list_);
    const int perPage = ListView_GetCountPerPage(list_);
    const int top = ListView_GetTopIndex(list_);
    const bool following = before == 0 || top + perPage >= before;
    const auto rows = static_cast<int>(record_->Size());
    const auto came = static_cast<int>(std::min<std::uint64_t>(record_->Added() - shownAdded_, kRecordRows));
    shownAdded_ = record_->Added();
    const int dropped = std::max(before + came - rows, 0);
    // Rows only added leave the rows in view as they are; rows dropped move every row up.
    ListView_SetItemCountEx(list_, rows, LVSICF_NOSCROLL | (dropped == 0 && rows >= before ? LVSICF_NOINVALIDATEALL : 0));
    if (rows == 0) return;
    if (following) {
        ListView_EnsureVisible(list_, rows - 1, FALSE);
    } else if (dropped > 0 && rows > 0) {
        RECT item{};
        if (ListView_GetItemRect(list_, 0, &item, LVIR_BOUNDS) && item.bottom > item.top)
            ListView_Scroll(list_, 0, -dropped * (item.bottom - item.top));
    }
}

void SendRecordWindow::Save() {
    const ChosenPath chosen =
        AskFilePath(window_, true, u"发送记录.csv", {L"CSV 文件 (*.csv)\0*.csv\0", L"csv", L"保存发送记录"});
    // The program was ended while the dialog was open (the icon's 退出): the window is gone with it.
    if (!window_) return;
    if (!chosen.path) {
        if (chosen.error != 0) MessageBoxW(window_, W(FileDialogFailure(chosen.error)), W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Written whole or not at all: a file that was there stays as it was when the save fails.
    if (const std::optional<Text> failure = ReplaceFileWhole(*chosen.path, RecordCsv(*record_))) {
        const Text message = u"无法保存发送记录：" + *failure + u"。";
        MessageBoxW(window_, W(message), W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
    }
}

LRESULT SendRecordWindow::OnNotify(const NMHDR& header) {
    if (header.hwndFrom != list_ || header.code != LVN_GETDISPINFOW) return 0;
    auto& info = const_cast<NMLVDISPINFOW&>(reinterpret_cast<const NMLVDISPINFOW&>(header));
    if (!(info.item.mask & LVIF_TEXT) || info.item.iItem < 0 ||
        static_cast<std::size_t>(info.item.iItem) >= record_->Size() || info.item.iSubItem < 0 ||
        info.item.iSubItem >= kRecordColumns)
        return 0;
    const Text text = CellText(record_->Row(static_cast<std::size_t>(info.item.iItem)),
                               static_cast<RecordColumn>(info.item.iSubItem));
    // One line in the list: a line end shows as a space.
    cell_.assign(text.begin(), text.end());
    std::replace_if(cell_.begin(), cell_.end(), [](wchar_t c) { return c == L'\r' || c == L'\n'; }, L' ');
    info.item.pszText = cell_.data();
    return 0;
}

LRESULT CALLBACK SendRecordWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<SendRecordWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<SendRecordWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT SendRecordWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SIZE:
            if (list_) Layout();
            return 0;
        case WM_DPICHANGED: {
            // Moved to a monitor with another DPI: the font, the columns and the sizes follow.
            const UINT old = dpi_;
            dpi_ = HIWORD(wParam);
            HFONT font = MessageFont(dpi_);
            for (HWND control : {list_, save_, clear_}) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
            if (font_) DeleteObject(font_);
            font_ = font;
            for (int c = 0; c < kRecordColumns; ++c)
                ListView_SetColumnWidth(list_, c, MulDiv(ListView_GetColumnWidth(list_, c), static_cast<int>(dpi_), static_cast<int>(old)));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                         suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize = {Scaled(kMinWidth, dpi_), Scaled(kMinHeight, dpi_)};
            return 0;
        }
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
        case WM_TIMER:
            if (wParam != kUpdateTimer) break;
            KillTimer(window_, kUpdateTimer);
            updateDue_ = false;
            ShowRows();
            return 0;
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED && HIWORD(wParam) != 0) break;
            switch (LOWORD(wParam)) {
                case kSaveId:
                    Guarded(window_, [&] { Save(); });
                    return 0;
                case kClearId:
                    record_->Clear();
                    return 0;
                case IDCANCEL:  // Esc
                    DestroyWindow(window_);
                    return 0;
                default:
                    break;
            }
            break;
        case WM_CLOSE:
            DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            if (font_) DeleteObject(font_);
            font_ = nullptr;
            list_ = save_ = clear_ = nullptr;
            updateDue_ = false;
            SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
            window_ = nullptr;
            cell_ = std::wstring();
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace ulmora::win32
