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
#include "delivery/message_cut.h"
#include "delivery/posted_keys.h"
#include "delivery/win32_stop_key.h"
#include "engine/clock_random.h"
#include "engine/shout_tick.h"
#include "platform/win32_guarded.h"
#include "platform/win32_settings.h"
#include "platform/win32_text.h"
#include "targeting/win32_magnifier.h"
#include "targeting/win32_window_tree.h"
#include "targeting/win32_windows.h"
#include "ui/form_model.h"
#include "ui/res/resource.h"
#include "ui/win32_delivery_menu.h"
#include "ui/win32_file_drop.h"
#include "ui/win32_form_controls.h"
#include "ui/win32_form_view.h"
#include "ui/win32_hover_tip.h"
#include "ui/win32_line_now.h"
#include "ui/win32_list_menu.h"
#include "ui/win32_put_away.h"
#include "ui/send_record.h"
#include "ui/win32_run_settings_dialog.h"
#include "ui/win32_send_record_window.h"
#include "ui/win32_schedule.h"
#include "ui/win32_schedule_dialog.h"
#include "ui/win32_session_watch.h"
#include "ui/win32_send_format_dialog.h"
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

LocalTime LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear,
            static_cast<std::uint8_t>(now.wMonth),
            static_cast<std::uint8_t>(now.wDay),
            static_cast<std::uint8_t>(now.wHour),
            static_cast<std::uint8_t>(now.wMinute),
            static_cast<std::uint8_t>(now.wSecond)};
}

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
        if (!ticked) StoppedByHand();
        Guarded([&] { model_.ClickCheck1(ticked); });
    }
    // The person unticks the box: a run still open ends with a row of its own in the record.
    void StoppedByHand() { record_.Stopped(LocalNow(), RecordTarget(), kManualStop); }
    void LoadTxtClicked() {
        Win32LoadPlatform platform(window_);
        model_.ClickLoadTxt(platform);  // from the view's click, which is guarded
    }
    InstanceState HotkeyState() {
        return {model_.RunNow() != RunState::Stopped, model_.Check1Ticked(), model_.ReadyToStart()};
    }

    // The tick and its steps: what they did is shown here.
    TickPorts Ports() { return {sessionHold_, random_, &run_, &cut_}; }
    void Timer1Tick() {
        Apply(Timer1_Timer(model_.State(), TickTargetFor(model_.Target(), model_.Setup().ChosenDelivery()), model_.Mode(),
                           model_.Run(), Ports()));
    }
    void Apply(const TickOutcome& outcome);
    // 发送记录: what the window knows of the moment, for the record's rows.
    RecordContext RecordNow();
    Text RecordTarget() const {
        return TickTargetFor(model_.Target(), model_.Setup().ChosenDelivery()).TargetTitle.value_or(Text());
    }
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
    void RunStarting() override {
        record_.RunStarted();
        lineNow_.RunStarting();
        run_.Start();
    }
    void ShowNotice(const Text& text) override {
        record_.Stopped(LocalNow(), RecordTarget(), text);  // the box has been unticked with this notice
        ReportStop(text);
    }
    bool PostsReachNoKeys(const LineTarget& target, const ControlPlace& place, bool allWindows) override {
        SystemTitledWindows windows;
        SystemWindowTree tree;
        return ulmora::PostsReachNoKeys(windows, tree, target, place, allWindows);
    }
    // The icon's tip, with the lines held for the session.
    TrayStatus Status() const {
        TrayStatus status = run_.Status();
        status.sessionAway = sessionHold_.Holding();
        return status;
    }
    void FirstLineNow() override { schedule_.FirstLineSoon(); }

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
    KeyStringCut cut_;  // a line longer than MaxLength goes out in messages
    RunOnScreen run_;
    Timer1OnScreen timer1_;
    ScheduleOnScreen schedule_;
    // How a line reaches its window.
    WindowSending sending_;
    // The sending as the tick sees it: held while the session is locked or disconnected.
    SessionHold sessionHold_{sending_, [this] { return model_.Setup().ChosenDelivery(); }};
    SessionWatch session_;
    LineNowOnScreen lineNow_;
    DeliveryMenu deliveryMenu_;
    StopKeyWatch stopKey_;
    StopNoticeOnScreen stopNotice_;
    std::optional<List1Menu> list1Menu_;
    SendRecord record_;
    SendRecordWindow recordWindow_;
    FileDrop fileDrop_;
    std::optional<SchemeCommands> scheme_;
    ElevationOnScreen elevation_;
    PutAway putAway_;
    bool trayStart_ = false;  // /tray: the window stays hidden, with only its icon
};


RecordContext SpeakFormWindow::RecordNow() {
    RecordContext context;
    context.now = LocalNow();
    context.state = &model_.State();
    context.target = RecordTarget();
    context.sessionAway = sessionHold_.Holding();
    context.titleOf = [](WindowId window) -> std::optional<Text> {
        // GetWindowTextW reads another program's title without asking that program, so a target
        // that hangs cannot hold up the window (GetWindowTextLengthW would ask it).
        wchar_t title[512];
        const int length = GetWindowTextW(reinterpret_cast<HWND>(window), title, 512);
        if (length <= 0) return std::nullopt;
        return Text(reinterpret_cast<const char16_t*>(title), static_cast<std::size_t>(length));
    };
    return context;
}

void SpeakFormWindow::Apply(const TickOutcome& outcome) {
    record_.Apply(outcome, RecordNow());  // before the box is unticked: a stop of its own is no manual stop
    if (outcome.sent) {
        model_.LineSent(outcome.sent->line);
        run_.LinesChanged();
    }
    if (outcome.stopped && outcome.stopped->reason == StopReason::StopTime && model_.Scheduled().Waiting()) {
        // 每天: the run ends, the box stays ticked and waits for the next start.
        SetTimer1Enabled(false);
    } else if (outcome.stopped) {
        // As a click that unticks the box: the timer, the stop key and the run's timers stop.
        model_.ClickCheck1(false);
        SetTimer1Enabled(false);
        if (outcome.stopped->reason == StopReason::TargetElevated)
            PostMessageW(window_, ids::kElevatedTarget, 0, 0);  // the offer to start again comes once the tick is over
        else
            ReportStop(StopNoticeOf(*outcome.stopped));
    }
    if (outcome.stepSoon) run_.ScheduleRoundStep();
    lineNow_.AfterOutcome();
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
    AddSendFormatItem(window_);
    AddTargetItem(window_);
    AddScheduleItem(window_);
    AddLineNowItem(window_);
    AddSendRecordItem(window_);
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
        if (what == FormChange::Schedule) {
            schedule_.Changed();
            run_.SettingsChanged();  // the tips say when it starts
        }
        if (what == FormChange::Lines || what == FormChange::LinesAdded || what == FormChange::LinesRemoved)
            run_.ListChanged();  // the tip counts the long lines
        if (what == FormChange::Setup) recordWindow_.SchemeChanged();
    });
    schedule_.Attach({window_, &model_, [this] { Timer1Tick(); },
                      [this] { Apply(RunStopTime(model_.State(), model_.Run(), Ports())); },
                      [this](const Text& text) { stopNotice_.Tell(text); }});
    magnifier_.Attach(instance_, window_, Control("Picture1"), model_.Target(),
                      {[this] { stopNotice_.PickStarted(); }, [this] { model_.Changed(FormChange::Target); },
                       [this] { return model_.Setup().ChosenDelivery() == Delivery::Background; }});
    stopNotice_.Create(instance_, window_, Control("Check1"));  // without it the box alone shows a stop
    Layout(DpiOf(window_));
    stopKey_.Attach(window_, ids::kStopKeyPressed);
    timer1_.Attach(window_, &stopKey_, [this] {
        run_.Stop();
        record_.Stopped(LocalNow(), RecordTarget(), u"无法启动定时器，自动喊话没有开始。");
        model_.SetCheck1(false);
        MessageBoxW(window_, L"无法启动定时器，自动喊话没有开始。", W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
    });
    run_.Attach(window_, Control("Check1"), AddHoverTip(window_, Control("Check1"), kCheck1Tip), model_, &stopKey_.Keyboard());
    sending_.Attach({window_, [this] { return model_.Setup().ChosenDelivery(); },
                     [this] { return model_.Run().Settings(); }, [this] { return model_.Target().TargetControl; },
                     &stopKey_.Keyboard(),
                     [this](bool whole) {
                         Apply(AfterLineTyped(model_.State(), model_.Run(),
                                              whole ? LineOutcome::Sent : LineOutcome::Cut, Ports()));
                         if (sending_.TargetTookNoPaste() && model_.Run().Running())
                             Apply(DeliveryGaveUp(model_.State(), model_.Run(), StopReason::TargetTakesNoPaste));
                     },
                     [this] { if (model_.Run().Running()) run_.ScheduleRoundStep(); },
                     [this](bool waiting) { run_.WaitingForKeyboard(waiting); },
                     [this] {
                         // Not counted; the notice says so, and the sending goes on.
                         Apply(AfterLineTyped(model_.State(), model_.Run(), LineOutcome::NotTaken, Ports()));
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
                     [this](bool ticked) { ClickCheck1(ticked); }, [this] { Guarded([&] { lineNow_.Send(); }); },
                     [this] { return HotkeyState(); }, [this] { return Status(); },
                     [this](const Text& text) { stopNotice_.AutomaticStop(text); }, &stopKey_,
                     [this] { recordWindow_.Show(); }});
    session_.Attach({window_, &sessionHold_, [this] { return model_.Run().Running(); },
                     [this](const Text& text) { stopNotice_.AutomaticStop(text); },
                     [this](const Text& text) { stopNotice_.Withdraw(text); }, [this] { run_.ScheduleRoundStep(); },
                     [this] { putAway_.StatusChanged(); }, [this] { timer1_.Restart(); }});
    lineNow_.Attach({&model_, [this] { return Ports(); },
                     [this] { return TickTargetFor(model_.Target(), model_.Setup().ChosenDelivery()); },
                     [this](const TickOutcome& outcome) { Apply(outcome); }, [this] { timer1_.Restart(); },
                     [this] { run_.Stop(); }, [this](const Text& text) { ReportStop(text); }});
    recordWindow_.Attach(instance_, record_, [this] { return model_.Setup().SchemePath(); });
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
            if (model_.Check1Ticked()) {
                StoppedByHand();
                Guarded([&] { model_.ClickCheck1(false); });
            }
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
            if (IsScheduleCommand(wParam)) {
                Guarded([&] {
                    if (EditSchedule(instance_, window_, model_.Setup(), schedule_.Kept())) model_.ScheduleChosen();
                });
                return 0;
            }
            if (IsSendFormatCommand(wParam)) {
                Guarded([&] {
                    if (EditSendFormat(instance_, window_, model_.Setup())) model_.Changed(FormChange::Setup);
                });
                return 0;
            }
            if (IsTargetCommand(wParam)) {
                Guarded([&] { EditTargetOf(instance_, window_, model_); });
                return 0;
            }
            if (IsLineNowCommand(wParam)) {
                Guarded([&] { lineNow_.Send(); });
                return 0;
            }
            if (IsSendRecordCommand(wParam)) {
                Guarded([&] { recordWindow_.Show(); });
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
            session_.Begin();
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
            if (wParam == ids::kTimer1) Guarded([&] { Timer1Tick(); });
            if (schedule_.OwnsTimer(wParam)) Guarded([&] { schedule_.OnTimer(); });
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
        case WM_WTSSESSION_CHANGE:
            Guarded([&] { session_.OnMessage(message, wParam); });
            return 0;
        case WM_TIMECHANGE:
            Guarded([&] { schedule_.ClockMayHaveChanged(); });
            return 0;
        case WM_POWERBROADCAST:
            Guarded([&] { session_.OnPowerBroadcast(wParam); });
            // Woken from sleep: a start or stop that came meanwhile is due now.
            if (wParam == PBT_APMRESUMEAUTOMATIC) Guarded([&] { schedule_.ClockMayHaveChanged(); });
            break;  // the default answer: TRUE
        case WM_DESTROY:
            schedule_.Shutdown();
            recordWindow_.Destroy();
            session_.End();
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
