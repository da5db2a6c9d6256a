#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/win32_elevation.h"
#include "app/win32_scheme.h"
#include "app/window_ids.h"
#include "content/load_txt.h"
#include "content/win32_content.h"
#include "delivery/win32_stop_key.h"
#include "engine/clock_random.h"
#include "engine/shout_tick.h"
#include "platform/win32_guarded.h"
#include "platform/win32_settings.h"
#include "platform/win32_text.h"
#include "targeting/win32_magnifier.h"
#include "targeting/win32_windows.h"
#include "ui/form_model.h"
#include "ui/res/resource.h"
#include "ui/win32_delivery_menu.h"
#include "ui/win32_file_drop.h"
#include "ui/win32_form_controls.h"
#include "ui/win32_form_view.h"
#include "ui/win32_hover_tip.h"
#include "ui/win32_list_menu.h"
#include "ui/win32_put_away.h"
#include "ui/win32_run_settings_dialog.h"
#include "ui/win32_shout_run.h"
#include "ui/win32_stop_notice.h"
#include "ui/win32_target_dialog.h"
#include "ui/win32_timer1.h"
#include "ui/win32_window_sending.h"
#include "ui/window_description.h"

namespace ulmora::win32 {
namespace {

const wchar_t* const kWindowClass = kMainWindowClass;
static_assert(ids::kAppMessage == WM_APP);

class SpeakFormWindow final : private FormEffects {
public:
    explicit SpeakFormWindow(HINSTANCE instance) : instance_(instance) {}

    bool Create(int showCommand);
    // Ctrl+O, Ctrl+S and Ctrl+Shift+S: true when the message was one of them and has been handled.
    bool TranslateKeys(MSG& message) { return scheme_ && scheme_->TranslateKeys(message); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Attach();

    HWND Control(std::string_view name) const { return form_.Control(name); }
    void Layout(UINT dpi) {
        form_.Layout(window_, dpi);
        magnifier_.SetDpi(dpi);
    }
    // Handlers never let an exception reach the message loop.
    template <typename Handler>
    void Guarded(Handler&& handler) {
        win32::Guarded(window_, std::forward<Handler>(handler));
    }

    // 自动喊话 clicked, or made so as a click would (the icon's menu, the hotkey, /start).
    void ClickCheck1(bool ticked) {
        stopNotice_.Check1Clicked();
        Guarded([&] { model_.ClickCheck1(ticked); });
    }
    void LoadTxtClicked() {
        Win32LoadPlatform platform(window_);
        model_.ClickLoadTxt(platform);  // from the view's click, which is guarded
    }
    InstanceState HotkeyState() {
        return {model_.RunNow() != RunState::Stopped, model_.Check1Ticked(), model_.ReadyToStart()};
    }

    // The tick and its steps: what they did is shown here.
    TickPorts Ports() { return {sending_, random_, &run_}; }
    void Apply(const TickOutcome& outcome);
    void ReportStop(const Text& notice) {
        stopNotice_.AutomaticStop(notice);
        putAway_.AutomaticStop(notice);
    }

    // FormEffects
    void SetTimer1Enabled(bool enabled) override {
        if (!enabled) {
            sending_.Stop();  // stopping the sending also stops a line still being typed
            run_.Stop();      // and the windows of a round still waiting for it
        }
        timer1_.SetEnabled(enabled);
    }
    void SetTimer1Interval(std::int64_t milliseconds) override { timer1_.SetInterval(milliseconds); }
    void ShowMessage(const Text& text, unsigned style, const Text& title) override {
        MessageBoxW(window_, W(text), W(title), style | MB_OK);
    }
    // A tick of the box takes the window's own run settings.
    void RunStarting() override { run_.Start(); }

    HINSTANCE instance_;
    HWND window_ = nullptr;
    FormControls form_;
    MagnifierBoxes magnifier_;
    FormIcons icons_;

    // The window's state; its settings and 方案 start from the defaults stored in the registry.
    RegistrySettingsStore defaults_;
    FormModel model_{defaults_, FindControl("Text1")->text};
    FormView view_;
    ClockRandom random_;
    RunOnScreen run_;
    Timer1OnScreen timer1_;
    // How a line reaches its window.
    WindowSending sending_;
    DeliveryMenu deliveryMenu_;
    StopKeyWatch stopKey_;
    StopNoticeOnScreen stopNotice_;
    std::optional<List1Menu> list1Menu_;
    FileDrop fileDrop_;
    std::optional<SchemeCommands> scheme_;
    ElevationOnScreen elevation_;
    PutAway putAway_;
    bool trayStart_ = false;  // /tray: the window stays hidden, with only its icon
};

void SpeakFormWindow::Apply(const TickOutcome& outcome) {
    if (outcome.sent) {
        model_.LineSent(outcome.sent->line);
        run_.LinesChanged();
    }
    if (outcome.stopped) {
        // As a click that unticks the box: the timer, the stop key and the run's timers stop.
        model_.ClickCheck1(false);
        SetTimer1Enabled(false);
        switch (outcome.stopped->reason) {
            case StopReason::TargetGone:
                ReportStop(kAutomaticStopNotice);
                break;
            case StopReason::TargetElevated:
                // The offer to start again as administrator comes once the tick is over.
                PostMessageW(window_, ids::kElevatedTarget, 0, 0);
                break;
            case StopReason::Lines:
            case StopReason::Minutes:
                ReportStop(RunEndNotice(outcome.stopped->reason == StopReason::Lines ? RunEnd::Lines : RunEnd::Minutes,
                                        outcome.stopped->number));
                break;
        }
    }
    if (outcome.stepSoon) run_.ScheduleRoundStep();
}

bool SpeakFormWindow::Create(int showCommand) {
    if (!RegisterFormClass(instance_, kWindowClass, WindowProc, IDI_ULMORA, icons_)) return false;
    if (!magnifier_.Register(instance_, IDB_MAGNIFIER)) return false;

    const WindowDescription& form = SpeakForm();
    window_ = CreateWindowExW(0, kWindowClass, W(form.caption), kSpeakFormStyle, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                              nullptr, nullptr, instance_, this);
    if (!window_) return false;

    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons_.large));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons_.small));
    deliveryMenu_.Attach(window_, model_.Setup());
    AddRunSettingsItem(window_);
    AddTargetItem(window_);
    if (!form_.Create(instance_, window_, MagnifierBoxes::ClassName(), &magnifier_)) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);  // no quit message from this half-built window
        DestroyWindow(window_);
        return false;
    }
    Attach();

    model_.Load();
    trayStart_ = ParseStartRequest(Text(reinterpret_cast<const char16_t*>(GetCommandLineW()))).tray;
    ShowWindow(window_, trayStart_ ? SW_HIDE : showCommand);
    UpdateWindow(window_);
    SetFocus(Control("List1"));
    PostMessageW(window_, ids::kRunCommandLine, 0, 0);
    return true;
}

// The parts of the window, each given what it shows and the commands it calls.
void SpeakFormWindow::Attach() {
    model_.Attach(*this);
    view_.Attach(form_, model_, {[this](bool ticked) { ClickCheck1(ticked); }, [this] { LoadTxtClicked(); }});
    model_.OnChange([this](FormChange what) {
        if (what == FormChange::Setup) deliveryMenu_.ShowChoice();
        if (what == FormChange::Target || what == FormChange::Setup) run_.SettingsChanged();  // the tip names them
    });
    magnifier_.Attach(instance_, window_, Control("Picture1"), model_.Target(),
                      {[this] { stopNotice_.PickStarted(); }, [this] { model_.Changed(FormChange::Target); },
                       [this] { return model_.Setup().ChosenDelivery() == Delivery::Background; }});
    stopNotice_.Create(instance_, window_, Control("Check1"));  // without it the box alone shows a stop
    Layout(DpiOf(window_));
    stopKey_.Attach(window_, ids::kStopKeyPressed);
    timer1_.Attach(window_, &stopKey_, [this] {
        run_.Stop();
        model_.SetCheck1(false);
        MessageBoxW(window_, L"无法启动定时器，自动喊话没有开始。", W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
    });
    run_.Attach(window_, Control("Check1"), AddHoverTip(window_, Control("Check1"), kCheck1Tip), model_, &stopKey_.Keyboard());
    sending_.Attach({window_, [this] { return model_.Setup().ChosenDelivery(); },
                     [this] { return model_.Run().Settings(); }, [this] { return model_.Target().TargetControl; },
                     &stopKey_.Keyboard(),
                     [this](bool whole) { Apply(AfterLineTyped(model_.State(), model_.Run(), whole, Ports())); },
                     [this] { if (model_.Run().Running()) run_.ScheduleRoundStep(); },
                     [this](bool waiting) { run_.WaitingForKeyboard(waiting); },
                     [this] {
                         // Not counted; the notice says so, and the sending goes on.
                         Apply(AfterLineTyped(model_.State(), model_.Run(), false, Ports()));
                         ReportStop(kLineNotTakenNotice);
                     }});
    list1Menu_.emplace(window_, Control("List1"), model_);
    SchemeParts parts;
    parts.owner = window_;
    parts.setup = &model_.Setup();
    parts.sendingRuns = [this] { return model_.Check1Ticked(); };
    parts.current = [this] { return model_.CurrentScheme(); };
    parts.apply = [this](const Scheme& scheme) { model_.TakeScheme(scheme); };
    parts.start = [this] {
        if (!model_.Check1Ticked()) ClickCheck1(true);
    };
    parts.setupChanged = [this] { model_.Changed(FormChange::Setup); };
    scheme_.emplace(parts, [this](const Text& path) {
        Win32LoadPlatform platform(window_);
        model_.LoadFile(platform, path);
    });
    scheme_->AddMenuItems();
    elevation_.Attach(window_, [this](const Text& path) { return scheme_->SaveTo(path); });

    CentreOnPointerScreen(window_);

    run_.OnChange([this] { putAway_.StatusChanged(); });
    putAway_.Attach({window_, instance_, [this] { return model_.Check1Ticked(); },
                     [this](bool ticked) { ClickCheck1(ticked); }, [this] { return HotkeyState(); },
                     [this] { return run_.Status(); }, [this](const Text& text) { stopNotice_.AutomaticStop(text); },
                     &stopKey_});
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
            bool handled = false;
            Guarded([&] { handled = view_.OnCommand(wParam, lParam); });
            if (!handled) break;
            return 0;
        }
        case ids::kStopKeyPressed:
            // The start/stop hotkey's F10 goes to every Ulmora; plain F10 is the user unticking the box.
            if (putAway_.StopKeyPress(wParam)) return 0;
            if (model_.Check1Ticked()) Guarded([&] { model_.ClickCheck1(false); });
            return 0;
        case WM_SYSCOMMAND:
            if (deliveryMenu_.OnSysCommand(wParam)) {
                model_.Changed(FormChange::Setup);
                return 0;
            }
            if (scheme_ && SchemeCommands::IsOwnSysCommand(wParam)) {
                Guarded([&] { scheme_->OnSysCommand(wParam); });
                return 0;
            }
            if (IsRunSettingsCommand(wParam)) {
                Guarded([&] {
                    if (EditRunSettings(instance_, window_, model_.Setup())) model_.Changed(FormChange::Setup);
                });
                return 0;
            }
            if (IsTargetCommand(wParam)) {
                Guarded([&] { EditTargetOf(instance_, window_, model_); });
                return 0;
            }
            break;
        case WM_INITMENUPOPUP:
            if (scheme_) Guarded([&] { scheme_->OnMenuOpening(reinterpret_cast<HMENU>(wParam), lParam); });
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
        case ids::kRunCommandLine:
            // Once the window shows: a dropped file loads as if it had been chosen in the dialog, a
            // dropped 方案 opens. (OLE and the shell are loaded for it only now.)
            fileDrop_.Register(window_, ids::kLoadDroppedFiles, [this](const Text& path) {
                Guarded([&] { scheme_->OpenPath(path); });
            });
            Guarded([&] { putAway_.Begin(trayStart_); });
            Guarded([&] {
                scheme_->RunCommandLine(Text(reinterpret_cast<const char16_t*>(GetCommandLineW())),
                                        ElevationOnScreen::IsRestartScheme);
            });
            return 0;
        case ids::kElevatedTarget:
            putAway_.BringBack();  // the question comes in the window, not behind it
            Guarded([&] { OfferElevatedRestart(elevation_); });
            return 0;
        case WM_DROPFILES:
        case ids::kLoadDroppedFiles:
            fileDrop_.OnMessage(message, wParam);
            return 0;
        case WM_TIMER:
            if (wParam == ids::kTimer1)
                Guarded([&] {
                    Apply(Timer1_Timer(model_.State(), TickTargetFor(model_.Target(), model_.Setup().ChosenDelivery()),
                                       model_.Mode(), model_.Run(), Ports()));
                });
            if (run_.OwnsTimer(wParam))
                Guarded([&] {
                    if (const std::optional<TickOutcome> outcome = run_.OnTimer(wParam, model_.State(), Ports()))
                        Apply(*outcome);
                });
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_DRAWITEM: {
            LRESULT result = 0;
            bool drawn = false;
            Guarded([&] { drawn = form_.OnMessage(message, wParam, lParam, result); });
            if (drawn) return result;
            break;
        }
        case WM_SETCURSOR:
            if (magnifier_.KeepDragPointer()) return TRUE;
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
            magnifier_.End();
            fileDrop_.Revoke();
            sending_.Shutdown();
            timer1_.Shutdown();
            stopKey_.Shutdown();
            putAway_.End();
            PostQuitMessage(0);
            return 0;
        case ids::kLineStep:
            Guarded([&] { sending_.OnMessage(message); });
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace

int RunSpeakForm(HINSTANCE instance, int showCommand) {
    static SpeakFormWindow form(instance);
    if (!form.Create(showCommand)) {
        MessageBoxW(nullptr, L"无法创建主窗口。", W(kProgramTitle), MB_OK | MB_ICONERROR);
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
