#include "ui/win32_main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/load_txt.h"
#include "delivery/background_delivery.h"
#include "engine/clock_random.h"
#include "engine/shout_tick.h"
#include "engine/user_settings.h"
#include "picker/window_picker.h"
#include "platform/win32_content.h"
#include "platform/win32_picker.h"
#include "platform/win32_settings.h"
#include "platform/win32_text.h"
#include "ui/controller.h"
#include "ui/win32_pick_preview.h"
#include "ui/win32_stop_notice.h"
#include "ui/win32_delivery_menu.h"
#include "ui/win32_run_settings_dialog.h"
#include "ui/win32_target_dialog.h"
#include "ui/target_form.h"
#include "ui/res/resource.h"
#include "ui/win32_hover_tip.h"
#include "delivery/win32_stop_key.h"
#include "ui/win32_file_drop.h"
#include "delivery/win32_background_sending.h"
#include "delivery/win32_window_tree.h"
#include "delivery/win32_foreground_sending.h"
#include "delivery/win32_windows.h"
#include "ui/win32_list_menu.h"
#include "ui/win32_shout_run.h"
#include "ui/win32_elevation.h"
#include "ui/win32_put_away.h"
#include "ui/win32_scheme.h"
#include "ui/command_line.h"
#include "ui/window_description.h"

namespace ulmora::win32 {
namespace {

const wchar_t* const kWindowClass = kMainWindowClass;
const wchar_t kPictureClass[] = L"Ulmora.PictureBox";
const wchar_t kProgramTitle[] = L"Ulmora";
constexpr UINT_PTR kTimer1 = 1;
// Paces the pieces of a long line. A timer message comes only when no input is waiting, so the
// window keeps answering the user while the line is typed.
constexpr UINT_PTR kTypingTimer = 2;
// Looks again at a line waiting for the keyboard to be still or for another Ulmora's turn to end.
constexpr UINT_PTR kLineWaitTimer = 3;
// Posted when the pause before the next key of a line typed with a pause between its keys is over.
constexpr UINT kTypeNextKey = WM_APP + 13;
// Posted after an OLE drop, whose files are loaded once the drag has ended.
constexpr UINT kLoadDroppedFiles = WM_APP + 11;
// Posted once the window is shown: the paths and switches of the command line.
constexpr UINT kRunCommandLine = WM_APP + 12;
// Posted when the pause before the next message of a line posted with 后台发送 is over.
constexpr UINT kPostNextKey = WM_APP + 15;
// Posted when the sending stopped at a target that runs as administrator: the offer to start again
// as administrator comes once the tick is over.
constexpr UINT kElevatedTarget = WM_APP + 14;
constexpr int kFirstControlId = 100;
// Posted by the stop key's watch when the person presses F10 while the sending runs.
constexpr UINT kStopKeyPressed = WM_APP + 10;
// Fixed border, no maximise button. No WS_CLIPCHILDREN: the frames are transparent inside and
// need the window's background painted under them.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Per-monitor DPI functions exist from Windows 10 1607 on; older systems get the system DPI.
UINT DpiOf(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow && window) return getDpiForWindow(window);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

RECT WindowRectForClient(int width, int height, UINT dpi) {
    RECT rect{0, 0, width, height};
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpiFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi)
        adjustForDpi(&rect, kWindowStyle, FALSE, 0, dpi);
    else
        AdjustWindowRectEx(&rect, kWindowStyle, FALSE, 0);
    return rect;
}

// The wrapped usage text: breaks at spaces, and before or after any character outside ASCII, so
// that Chinese text wraps between any two characters while "->" and "(秒)" stay whole where they can.
std::vector<std::wstring> WrapLines(HDC dc, const std::wstring& text, int width) {
    std::vector<std::wstring> tokens;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t j = i + 1;
        const bool ascii = text[i] < 0x80 && text[i] != L' ';
        if (ascii)
            while (j < text.size() && text[j] < 0x80 && text[j] != L' ') ++j;
        tokens.push_back(text.substr(i, j - i));
        i = j;
    }
    auto widthOf = [dc](const std::wstring& s) {
        SIZE size{};
        GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return size.cx;
    };
    std::vector<std::wstring> lines(1);
    for (const std::wstring& token : tokens) {
        if (!lines.back().empty() && widthOf(lines.back() + token) > width) {
            if (token == L" ") continue;  // a space at a break is not carried over
            lines.emplace_back();
        }
        if (widthOf(token) > width) {
            for (wchar_t c : token) {  // a word wider than the line is cut where it must be
                if (!lines.back().empty() && widthOf(lines.back() + c) > width) lines.emplace_back();
                lines.back() += c;
            }
        } else {
            lines.back() += token;
        }
    }
    return lines;
}

class SpeakFormWindow final : public TickPlatform, public ControllerPlatform, public PickerPlatform {
public:
    explicit SpeakFormWindow(HINSTANCE instance) : instance_(instance) {}

    bool Create(int showCommand);
    // Ctrl+O and Ctrl+S: true when the message was one of them and has been handled.
    bool TranslateKeys(MSG& message) { return scheme_ && scheme_->TranslateKeys(message); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandlePicture(HWND picture, UINT message, WPARAM wParam, LPARAM lParam);

    bool CreateControls();
    void Layout(UINT dpi);
    void DrawUsageText(const DRAWITEMSTRUCT& item);
    HWND Control(std::string_view name) const;
    // Handlers never let an exception reach the message loop: the program keeps running and says
    // what went wrong.
    template <typename Handler>
    void Guarded(Handler&& handler);
    void ApplyTimer();

    // TickPlatform
    // The delivery chosen; while a line is still on its way, the one that carries it.
    LineDelivery& Sender() override {
        if (sending_.Typing().Active()) return sending_.Sender();
        if (background_.LinePosting()) return background_.Sender();
        return deliveryMenu_.Choice() == Delivery::Background ? background_.Sender() : sending_.Sender();
    }
    bool LineGoing() { return sending_.Typing().Active() || background_.LinePosting(); }
    void UntickCheck1() override {
        SetCheck1Value(0);
        Check1_Click(state_, *this);  // setting a Win32 check box sends no click: raise it here
    }
    void DisableTimer1() override { SetTimer1Enabled(false); }
    void ReportAutomaticStop() override { ReportStop(kAutomaticStopNotice); }
    void ReportRunEnd(RunEnd end, std::uint32_t number) override { ReportStop(RunEndNotice(end, number)); }
    void ReportStop(const Text& notice) {
        stopNotice_.AutomaticStop(notice);
        putAway_.AutomaticStop(notice);
    }
    // As a click that leaves 自动喊话 so: from the icon's menu and the hotkey.
    void SetCheck1AsClicked(bool ticked) {
        SetCheck1Value(ticked ? 1 : 0);
        stopNotice_.Check1Clicked();
        Guarded([&] { Check1_Click(state_, *this); });
    }
    InstanceState HotkeyState() {
        return {run_.Run().Running(), Check1Value() == 1,
                state_.ContentLoaded && target_.TargetTitle && !target_.TargetTitle->empty()};
    }
    void ReportElevatedTarget() override { PostMessageW(window_, kElevatedTarget, 0, 0); }
    bool OptionSelected(int option) override {
        const char* names[] = {"Option1", "Option2", "Option3"};
        if (option < 1 || option > 3) return false;
        return SendMessageW(Control(names[option - 1]), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void ScheduleRoundStep() override { run_.ScheduleRoundStep(); }
    // A line still being typed has not gone out yet: it counts once its Enter is out.
    void LineSent(int line) override {
        if (LineGoing()) {
            lineBeingTyped_ = line;
            return;
        }
        ShowLineSent(line);
    }
    void ShowLineSent(int line) {
        if (list1Menu_) list1Menu_->ShowLineSent(line);
        run_.LineWentOut();
    }
    // A line that was still being typed when its tick ended has ended by itself: whole, with its
    // Enter, or cut short (the target left the front), which does not count as sent. Then the
    // round over the windows goes on, or an end of the run that was due comes now.
    void TypingEnded(bool whole) {
        const std::optional<int> line = std::exchange(lineBeingTyped_, std::nullopt);
        if (whole && line) ShowLineSent(*line);
        AfterLineTyped(state_, run_.Run(), *this);
    }
    void StopTyping() {
        sending_.Stop();
        background_.Stop();
        lineBeingTyped_.reset();
    }
    void Randomize() override { random_.Randomize(); }
    float Rnd() override { return random_.Rnd(); }

    // ControllerPlatform
    int Check1Value() override { return SendMessageW(Control("Check1"), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0; }
    void SetCheck1Value(int value) override {
        SendMessageW(Control("Check1"), BM_SETCHECK, value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    Text Text1() override { return WindowText(Control("Text1")); }
    void SetTimer1Enabled(bool enabled) override {
        timerEnabled_ = enabled;
        if (!enabled) {
            StopTyping();  // stopping the sending also stops a line still being typed
            run_.Stop();   // and the windows of a round still waiting for it
        }
        ApplyTimer();
    }
    void SetTimer1Interval(std::int64_t milliseconds) override {
        timerInterval_ = milliseconds;
        ApplyTimer();
    }
    void ShowMessage(const Text& text, unsigned style, const Text& title) override {
        MessageBoxW(window_, W(text), W(title), style | MB_OK);
    }
    void RunStarting() override {
        CurrentRunSettings();
        run_.Start();
    }

    // The run settings a tick of the box takes: the stored ones as they are at that moment, since
    // another Ulmora (its 运行设置, a 方案 it opened) may have changed them since this one started.
    // Settings set in this window that could not be stored hold in this window instead.
    const RunSettings& CurrentRunSettings() {
        if (!runSettingsUnstored_) {
            RegistrySettingsStore store;
            runSettings_ = LoadRunSettings(store);
            run_.SettingsChanged();
        }
        return runSettings_;
    }
    // Settings chosen in the 运行设置 dialog or taken from a 方案, already written to the registry:
    // when they did not arrive there they stay in force in this window all the same.
    void SetRunSettings(const RunSettings& settings) {
        RegistrySettingsStore store;
        runSettingsUnstored_ = LoadRunSettings(store) != settings;
        runSettings_ = settings;
        run_.SettingsChanged();
    }

    // The 目标窗口 dialog. The target of a run that goes on stays as it is: the user stops it first.
    void EditTargetWindow() {
        if (Check1Value() == 1) {
            MessageBoxW(window_, W(Text(kStopBeforeTargetChange)), kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (const std::optional<RunSettings> settings = EditTarget(instance_, window_, target_, CurrentRunSettings()))
            SetRunSettings(*settings);  // in force even when TitleContains could not be stored
    }

    // PickerPlatform
    void SetPointerShape(int shape) override {
        pointerShape_ = shape;
        SetCursor(LoadCursorW(nullptr, shape == kSizeAllPointer ? IDC_SIZEALL : IDC_ARROW));
    }
    void SetPicture1Image(PictureHandle image) override {
        picture1Image_ = reinterpret_cast<HBITMAP>(image);
        InvalidateRect(Control("Picture1"), nullptr, TRUE);
    }
    PictureHandle Picture2Image() override { return reinterpret_cast<PictureHandle>(magnifier_); }
    void BeginMouseCapture() override { SetCapture(Control("Picture1")); }
    void EndMouseCapture() override {
        if (GetCapture() == Control("Picture1")) ReleaseCapture();
    }
    PickerPoint CursorPosition() override { return CursorPositionOnScreen(); }
    std::uintptr_t WindowAt(PickerPoint point) override { return WindowFromScreenPoint(point); }
    std::string WindowTextAnsi(std::uintptr_t window) override { return WindowTextAnsi260(window); }
    Text DecodeAnsi(std::string_view bytes) override { return FromAnsi(bytes); }
    std::uintptr_t TopLevelOf(std::uintptr_t window) override { return TopLevelWindowOf(window); }
    std::optional<ControlPlace> PlaceIn(std::uintptr_t top, std::uintptr_t control) override {
        return ControlPlaceIn(top, control);
    }
    bool PostsInBackground() override { return deliveryMenu_.Choice() == Delivery::Background; }

    HINSTANCE instance_;
    HWND window_ = nullptr;
    std::map<std::string_view, HWND> controls_;
    HFONT uiFont_ = nullptr;
    HFONT usageFont_ = nullptr;
    HBITMAP magnifier_ = nullptr;
    HICON icon_ = nullptr;
    HICON smallIcon_ = nullptr;
    UINT dpi_ = 96;

    ShoutState state_;
    ScanWindow target_;
    ClockRandom random_;
    RunSettings runSettings_;
    bool runSettingsUnstored_ = false;
    RunOnScreen run_;
    bool timerEnabled_ = true;  // a new timer is enabled with the interval 0: no ticks
    std::int64_t timerInterval_ = 0;
    bool timerRunning_ = false;
    // How a line reaches its window; a line typed over several turns of the message loop is the
    // line lineBeingTyped_ (for LineSent).
    ForegroundSending sending_;
    BackgroundSending background_;
    std::optional<int> lineBeingTyped_;
    DeliveryMenu deliveryMenu_;
    int pointerShape_ = 0;
    HBITMAP picture1Image_ = nullptr;
    bool dragging_ = false;
    StopKeyWatch stopKey_;
    PickPreviewOnScreen pickPreview_;
    StopNoticeOnScreen stopNotice_;
    std::optional<List1Menu> list1Menu_;
    FileDrop fileDrop_;
    std::optional<SchemeCommands> scheme_;
    ElevationOnScreen elevation_;
    PutAway putAway_;
    bool trayStart_ = false;  // /tray: the window stays hidden, with only its icon
};

HWND SpeakFormWindow::Control(std::string_view name) const {
    const auto found = controls_.find(name);
    return found == controls_.end() ? nullptr : found->second;
}

template <typename Handler>
void SpeakFormWindow::Guarded(Handler&& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        MessageBoxW(window_, L"内存不足，操作未能完成。", kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
    } catch (const std::exception&) {
        MessageBoxW(window_, L"操作未能完成。", kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
    }
}

void SpeakFormWindow::ApplyTimer() {
    // A Win32 timer of 0 ms would fire every 10 ms; the interval 0 means no ticks at all.
    if (timerEnabled_ && timerInterval_ > 0) {
        // Setting the timer again restarts it: the next tick comes one interval from now.
        timerRunning_ = SetTimer(window_, kTimer1, static_cast<UINT>(timerInterval_), nullptr) != 0;
        if (!timerRunning_) {
            timerEnabled_ = false;
            run_.Stop();
            SetCheck1Value(0);
            MessageBoxW(window_, L"无法启动定时器，自动喊话没有开始。", kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
        }
    } else if (timerRunning_) {
        KillTimer(window_, kTimer1);
        timerRunning_ = false;
    }
    // F10 is watched exactly while the timer runs; every way of stopping passes here.
    if (timerRunning_)
        stopKey_.Start();  // without the watch the sending runs all the same
    else
        stopKey_.Stop();
}

bool SpeakFormWindow::Create(int showCommand) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    icon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_ULMORA), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    smallIcon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_ULMORA), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hIcon = icon_;
    windowClass.hIconSm = smallIcon_;
    if (!RegisterClassExW(&windowClass)) return false;

    WNDCLASSEXW pictureClass{};
    pictureClass.cbSize = sizeof(pictureClass);
    pictureClass.lpfnWndProc = PictureProc;
    pictureClass.hInstance = instance_;
    pictureClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    pictureClass.lpszClassName = kPictureClass;
    if (!RegisterClassExW(&pictureClass)) return false;

    magnifier_ = static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(IDB_MAGNIFIER), IMAGE_BITMAP, 0, 0, 0));
    picture1Image_ = magnifier_;

    const WindowDescription& form = SpeakForm();
    window_ = CreateWindowExW(0, kWindowClass, W(form.caption), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                              nullptr, nullptr, instance_, this);
    if (!window_) return false;

    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    deliveryMenu_.Attach(window_);
    AddRunSettingsItem(window_);
    AddTargetItem(window_);
    if (!CreateControls()) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);  // no quit message from this half-built window
        DestroyWindow(window_);
        return false;
    }
    pickPreview_.Create(instance_, window_);  // without it a drag only shows no preview
    stopNotice_.Create(instance_, window_, Control("Check1"));  // without it the box alone shows a stop
    Layout(DpiOf(window_));
    stopKey_.Attach(window_, kStopKeyPressed);
    {
        RegistrySettingsStore store;
        runSettings_ = LoadRunSettings(store);
    }
    run_.Attach(window_, Control("Check1"), AddHoverTip(window_, Control("Check1"), kCheck1Tip), &runSettings_,
                &target_);
    sending_.Attach(window_, kTypingTimer, kTypeNextKey, [this](bool whole) { TypingEnded(whole); },
                    {[this] { return deliveryMenu_.Choice(); },
                     // The pause between keys is the one of the run, taken when the box was ticked,
                     // and so are the wait for the keyboard and the front given back.
                     [this] { return run_.Run().Settings().KeyDelay; },
                     [this] { return run_.Run().Settings().WaitWhileTyping; },
                     [this] { return run_.Run().Settings().ReturnFocus; }},
                    {&stopKey_.Keyboard(), kLineWaitTimer,
                     [this] {
                         if (run_.Run().Running()) run_.ScheduleRoundStep();
                     },
                     [this](bool waiting) { run_.WaitingForKeyboard(waiting); }});
    background_.Attach(window_, kPostNextKey, [this](bool whole) { TypingEnded(whole); },
                       [this] { return run_.Run().Settings().KeyDelay; }, [this] { return target_.TargetControl; });
    list1Menu_.emplace(window_, Control("List1"), state_);
    SchemeParts parts;
    parts.owner = window_;
    parts.list1 = Control("List1");
    parts.text1 = Control("Text1");
    parts.check1 = Control("Check1");
    parts.options[0] = Control("Option1");
    parts.options[1] = Control("Option2");
    parts.options[2] = Control("Option3");
    parts.state = &state_;
    parts.target = &target_;
    parts.delivery = &deliveryMenu_;
    parts.run = [this] { return CurrentRunSettings(); };
    parts.setRun = [this](const RunSettings& settings) { SetRunSettings(settings); };
    scheme_.emplace(parts, [this](const Text& path) {
        Win32LoadPlatform platform(window_, Control("List1"));
        LoadContentFile(state_, platform, path);
    });
    scheme_->AddMenuItems();
    elevation_.Attach(window_, [this](const Text& path) { return scheme_->SaveTo(path); });
    // A dropped file loads as if it had been chosen in the dialog; a dropped 方案 opens.
    fileDrop_.Register(window_, kLoadDroppedFiles, [this](const Text& path) {
        Guarded([&] { scheme_->OpenPath(path); });
    });

    // Open centred on the screen that holds the pointer.
    RECT frame{};
    GetWindowRect(window_, &frame);
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

    run_.OnChange([this] { putAway_.StatusChanged(); });
    putAway_.Attach({window_, instance_, [this] { return Check1Value() == 1; },
                     [this](bool ticked) { SetCheck1AsClicked(ticked); }, [this] { return HotkeyState(); },
                     [this] { return run_.Status(); }, [this](const Text& text) { stopNotice_.AutomaticStop(text); },
                     &stopKey_});

    Form_Load(state_);
    trayStart_ = ParseStartRequest(Text(reinterpret_cast<const char16_t*>(GetCommandLineW()))).tray;
    ShowWindow(window_, trayStart_ ? SW_HIDE : showCommand);
    UpdateWindow(window_);
    SetFocus(Control("List1"));
    PostMessageW(window_, kRunCommandLine, 0, 0);
    return true;
}

bool SpeakFormWindow::CreateControls() {
    const WindowDescription& form = SpeakForm();
    // Creation in tab order gives the keyboard order; frames are then moved to the bottom so
    // they never cover the controls drawn inside them.
    std::vector<const ControlDescription*> byTab;
    for (const ControlDescription& control : form.controls)
        if (control.kind != ControlKind::Timer) byTab.push_back(&control);
    std::sort(byTab.begin(), byTab.end(),
              [](const ControlDescription* a, const ControlDescription* b) { return a->tabIndex < b->tabIndex; });

    int id = kFirstControlId;
    for (const ControlDescription* control : byTab) {
        const wchar_t* windowClass = WC_STATICW;
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (control->kind) {
            case ControlKind::Frame:
                windowClass = WC_BUTTONW;
                style |= BS_GROUPBOX;
                break;
            case ControlKind::Label:
                style |= SS_NOPREFIX | (control->name == "Label3" ? SS_OWNERDRAW : SS_LEFT);
                break;
            case ControlKind::PictureBox:
                windowClass = kPictureClass;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::CommandButton:
                windowClass = WC_BUTTONW;
                style |= BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP;
                break;
            case ControlKind::OptionButton:
                windowClass = WC_BUTTONW;
                // The group is one tab stop, at its selected button; the button control moves the stop
                // along when the selection changes.
                style |= BS_AUTORADIOBUTTON | (control->name == "Option1" ? WS_GROUP | WS_TABSTOP : 0);
                break;
            case ControlKind::TextBox:
                windowClass = WC_EDITW;
                style |= ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP | WS_GROUP;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::CheckBox:
                windowClass = WC_BUTTONW;
                style |= BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
                break;
            case ControlKind::ListBox:
                windowClass = WC_LISTBOXW;
                // Several lines can be selected for removal; the window hears of the Delete key.
                style |= LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | WS_VSCROLL |
                         WS_TABSTOP | WS_GROUP;
                exStyle = WS_EX_CLIENTEDGE;
                break;
            case ControlKind::Timer:
                break;
        }
        // The first control after the option buttons ends their group.
        if (control->name == "Label1") style |= WS_GROUP;
        HWND child = CreateWindowExW(exStyle, windowClass, W(control->text), style, 0, 0, 0, 0, window_,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance_, this);
        if (!child) return false;
        controls_[control->name] = child;
        if (control->kind == ControlKind::PictureBox) SetWindowLongPtrW(child, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    for (const ControlDescription* control : byTab)
        if (control->kind == ControlKind::Frame)
            SetWindowPos(Control(control->name), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessageW(Control("Option1"), BM_SETCHECK, BST_CHECKED, 0);
    return true;
}

void SpeakFormWindow::Layout(UINT dpi) {
    dpi_ = dpi;
    pickPreview_.SetDpi(dpi);
    const WindowDescription& form = SpeakForm();
    const int dpiInt = static_cast<int>(dpi);

    // The system's message font comes at the system DPI; the window may sit on a monitor with
    // another one.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, dpiInt, static_cast<int>(DpiOf(nullptr)));
    HFONT uiFont = CreateFontIndirectW(&metrics.lfMessageFont);
    HFONT usageFont = CreateFontW(-MulDiv(kUsageFontPoints10, dpiInt, 720), 0, 0, 0, kUsageFontWeight, FALSE, FALSE,
                                  FALSE, kUsageFontCharset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, W(kUsageFontFace));

    for (const ControlDescription& control : form.controls) {
        HWND child = Control(control.name);
        if (!child) continue;
        const TwipsRect rect = ClientRectTwips(control);
        const int left = TwipsToPixels(rect.left, dpiInt), top = TwipsToPixels(rect.top, dpiInt);
        const int right = TwipsToPixels(rect.left + rect.width, dpiInt);
        const int bottom = TwipsToPixels(rect.top + rect.height, dpiInt);
        SetWindowPos(child, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(control.name == "Label3" ? usageFont : uiFont), FALSE);
    }
    if (uiFont_) DeleteObject(uiFont_);
    if (usageFont_) DeleteObject(usageFont_);
    uiFont_ = uiFont;
    usageFont_ = usageFont;

    const RECT frame = WindowRectForClient(TwipsToPixels(form.clientWidth, dpiInt),
                                           TwipsToPixels(form.clientHeight, dpiInt), dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window_, nullptr, TRUE);
}

void SpeakFormWindow::DrawUsageText(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    const RECT box = item.rcItem;
    FillRect(dc, &box, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, usageFont_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kUsageTextColour);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const std::wstring text(W(WindowText(item.hwndItem)));
    const std::vector<std::wstring> lines = WrapLines(dc, text, box.right - box.left);
    // Lines are a character cell apart; a stand-in face with taller cells than the Song face is
    // squeezed (down to one em) so that the whole text stays inside the box.
    int pitch = metrics.tmHeight;
    const int room = (box.bottom - box.top) / static_cast<int>(lines.size());
    if (pitch > room) pitch = room > metrics.tmHeight - metrics.tmInternalLeading ? room : metrics.tmHeight - metrics.tmInternalLeading;
    int y = box.top;
    for (const std::wstring& line : lines) {
        RECT lineBox{box.left, y, box.right, box.bottom};
        DrawTextW(dc, line.c_str(), static_cast<int>(line.size()), &lineBox, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        y += pitch;
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK SpeakFormWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<SpeakFormWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<SpeakFormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->Handle(message, wParam, lParam);
}

LRESULT SpeakFormWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT putAwayResult = 0;
    if (putAway_.OnMessage(message, wParam, lParam, putAwayResult)) return putAwayResult;
    switch (message) {
        case WM_COMMAND: {
            if (scheme_ && SchemeCommands::IsOwnCommand(wParam)) {
                Guarded([&] { scheme_->OnCommand(wParam); });
                return 0;
            }
            if (HIWORD(wParam) != BN_CLICKED) break;
            const HWND from = reinterpret_cast<HWND>(lParam);
            if (from && from == Control("LoadTxt")) {
                Guarded([&] {
                    Win32LoadPlatform platform(window_, Control("List1"));
                    LoadTxt_Click(state_, platform);
                });
            } else if (from && from == Control("Check1")) {
                stopNotice_.Check1Clicked();
                Guarded([&] { Check1_Click(state_, *this); });
            } else if (from && from == Control("Option3")) {
                Guarded([&] { Option3_Click(*this); });
            }
            return 0;
        }
        case kStopKeyPressed:
            // The start/stop hotkey's F10 goes to every Ulmora; plain F10 is the user unticking the box.
            if (putAway_.StopKeyPress(wParam)) return 0;
            if (Check1Value() == 1) Guarded([&] { UntickCheck1(); });
            return 0;
        case WM_SYSCOMMAND:
            if (deliveryMenu_.OnSysCommand(window_, wParam)) return 0;
            if (scheme_ && SchemeCommands::IsOwnSysCommand(wParam)) {
                Guarded([&] { scheme_->OnSysCommand(wParam); });
                return 0;
            }
            if (IsRunSettingsCommand(wParam)) {
                Guarded([&] {
                    // In force even when they could not be stored.
                    if (const std::optional<RunSettings> chosen =
                            EditRunSettings(instance_, window_, CurrentRunSettings()))
                        SetRunSettings(*chosen);
                });
                return 0;
            }
            if (IsTargetCommand(wParam)) {
                Guarded([&] { EditTargetWindow(); });
                return 0;
            }
            break;
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(wParam) != Control("List1")) break;
            Guarded([&] { list1Menu_->ContextMenu(lParam); });
            return 0;
        case WM_VKEYTOITEM: {
            if (reinterpret_cast<HWND>(lParam) != Control("List1")) break;
            LRESULT result = -1;
            Guarded([&] { result = list1Menu_->KeyToItem(wParam); });
            return result;
        }
        case kRunCommandLine:
            Guarded([&] { putAway_.Begin(trayStart_); });
            Guarded([&] {
                scheme_->RunCommandLine(Text(reinterpret_cast<const char16_t*>(GetCommandLineW())),
                                        ElevationOnScreen::IsRestartScheme);
            });
            return 0;
        case kElevatedTarget:
            putAway_.BringBack();  // the question comes in the window, not behind it
            Guarded([&] { OfferElevatedRestart(elevation_); });
            return 0;
        case WM_DROPFILES:
        case kLoadDroppedFiles:
            fileDrop_.OnMessage(message, wParam);
            return 0;
        case WM_TIMER:
            if (wParam == kTimer1)
                Guarded([&] { Timer1_Timer(state_, TickTargetFor(target_, deliveryMenu_.Choice()), run_.Run(), *this); });
            if (run_.OwnsTimer(wParam)) Guarded([&] { run_.OnTimer(wParam, state_, *this); });
            if (wParam == kTypingTimer) Guarded([&] { sending_.Typing().OnPieceTimer(); });
            if (wParam == kLineWaitTimer) Guarded([&] { sending_.OnWaitTimer(); });
            return 0;
        case kTypeNextKey:
            Guarded([&] { sending_.Typing().OnStepMessage(); });
            return 0;
        case kPostNextKey:
            Guarded([&] { background_.OnStepMessage(); });
            return 0;
        case WM_CTLCOLORSTATIC:
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item->hwndItem == Control("Label3")) {
                Guarded([&] { DrawUsageText(*item); });
                return TRUE;
            }
            break;
        }
        case WM_SETCURSOR:
            if (pointerShape_ == kSizeAllPointer) {
                SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
                return TRUE;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) stopNotice_.Activated();
            break;
        case WM_MOVE:
            stopNotice_.Moved();
            break;
        case WM_DPICHANGED: {
            Layout(HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_DESTROY:
            pickPreview_.End();
            fileDrop_.Revoke();
            StopTyping();
            sending_.Typing().Shutdown();
            background_.Shutdown();
            if (timerRunning_) KillTimer(window_, kTimer1);
            stopKey_.Shutdown();
            putAway_.End();
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

LRESULT CALLBACK SpeakFormWindow::PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<SpeakFormWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->HandlePicture(window, message, wParam, lParam);
}

LRESULT SpeakFormWindow::HandlePicture(HWND picture, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint{};
            HDC dc = BeginPaint(picture, &paint);
            RECT inside{};
            GetClientRect(picture, &inside);
            FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            HBITMAP image = picture == Control("Picture1") ? picture1Image_ : magnifier_;
            if (image) {
                HDC source = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(source, image);
                BITMAP bitmap{};
                GetObjectW(image, sizeof(bitmap), &bitmap);
                const int size = MulDiv(bitmap.bmWidth, static_cast<int>(dpi_), 96);
                SetStretchBltMode(dc, HALFTONE);
                StretchBlt(dc, 0, 0, size, size, source, 0, 0, bitmap.bmWidth, bitmap.bmHeight, SRCCOPY);
                SelectObject(source, old);
                DeleteDC(source);
            }
            EndPaint(picture, &paint);
            return 0;
        }
        case WM_NCHITTEST:
            // The sunken border belongs to the box too: a press on it starts a pick like one inside.
            return HTCLIENT;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // Any button starts a pick; only Picture1 picks.
            if (picture == Control("Picture1") && !dragging_) {
                dragging_ = true;
                stopNotice_.PickStarted();
                Guarded([&] { Picture1_MouseDown(*this); });
                pickPreview_.Follow();
            }
            return 0;
        case WM_MOUSEMOVE:
            if (picture == Control("Picture1") && dragging_) pickPreview_.Follow();
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (picture == Control("Picture1") && dragging_) {
                dragging_ = false;
                pickPreview_.End();  // gone before the confirmation opens
                Guarded([&] { Picture1_MouseUp(target_, *this); });
                run_.SettingsChanged();  // the tip names the new target
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Capture taken away mid-drag (another window grabbed it): no release will come, so
            // the drag ends without a pick and the picture and pointer come back.
            if (picture == Control("Picture1") && dragging_ && reinterpret_cast<HWND>(lParam) != picture) {
                dragging_ = false;
                pickPreview_.End();
                SetPointerShape(kDefaultPointer);
                SetPicture1Image(Picture2Image());
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(picture, message, wParam, lParam);
}

}  // namespace

int RunSpeakForm(HINSTANCE instance, int showCommand) {
    static SpeakFormWindow form(instance);
    if (!form.Create(showCommand)) {
        MessageBoxW(nullptr, L"无法创建主窗口。", kProgramTitle, MB_OK | MB_ICONERROR);
        return 1;
    }
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (form.TranslateKeys(message)) continue;
        HWND top = GetAncestor(message.hwnd, GA_ROOT);
        // Tab and the arrow keys move between the controls as in a dialog.
        if (top && IsDialogMessageW(top, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

}  // namespace ulmora::win32
