#pragma once
// One Ulmora window's whole state, in one object: the lines, the target, Text1's interval, the
// mode of the option buttons, the window's setup (delivery, run settings, TitleContains, the 方案
// it came from), whether 自动喊话 is ticked and the run of the sending. The controls show it: they
// hear of every change made in another way than through themselves. Every way of acting on the
// window calls one of its commands; nothing reads a control to learn the state. The sequential
// position is the state's and the lines sent are the run's.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/window_setup.h"
#include "content/load_txt.h"
#include "content/scheme_file.h"
#include "engine/list_edit.h"
#include "engine/shout_run.h"
#include "engine/shout_state.h"
#include "ui/controller.h"

namespace ulmora {

// Where the sending stands.
enum class RunState : std::uint8_t {
    Stopped,
    Sending,
    HoldingLine,  // a line waits for the person at the keyboard to stop typing, or for its turn
};

// What changed, for the views.
enum class FormChange : std::uint8_t {
    Lines,         // the list as a whole was replaced (or cleared)
    LinesAdded,    // lines were appended: LastLinesEdit().firstAdded to LineCount
    LinesRemoved,  // the lines of LastLinesEdit().removedItems are gone
    LineSent,      // LineSentLast() went out
    Target,
    Interval,  // not when it was typed into Text1
    Mode,
    Check1,
    Setup,     // the delivery, the run settings or the 方案 file
};

// What 自动喊话's notice says when the target cannot take 后台发送's posted keys.
inline constexpr char16_t kNoPostedKeysNotice[] =
    u"这个窗口（基于 Chromium 的程序，例如新版 QQ、Discord、浏览器）收不到后台发送的按键，请在系统菜单里换一种发送方式。";

// What the window does for the commands: its timer, its message boxes and notices, and what it
// looks up on the desktop for them.
class FormEffects {
public:
    virtual ~FormEffects() = default;
    virtual void SetTimer1Enabled(bool enabled) = 0;
    virtual void SetTimer1Interval(std::int64_t milliseconds) = 0;
    // Modal to the window, OK only.
    virtual void ShowMessage(const Text& text, unsigned style, const Text& title) = 0;
    // The box was ticked and the sending starts: the run takes the window's settings now.
    virtual void RunStarting() = 0;
    // The notice beside 自动喊话, as when the sending stops by itself.
    virtual void ShowNotice(const Text& text) = 0;
    // Would a line posted to the target (后台发送) go to a window that drops posted keys: the window
    // or control it goes to, or with `allWindows` those of any window of the round?
    virtual bool PostsReachNoKeys(const LineTarget& target, const ControlPlace& place, bool allWindows) = 0;
};

// The last change of the lines, for List1.
struct LinesEdit {
    int firstAdded = 0;             // LinesAdded: the first new line (1..LineCount)
    std::vector<int> removedItems;  // LinesRemoved: the items that went, counting from 0, ascending
};

class FormModel final : public LoadedLines, private ControllerPlatform {
public:
    // The window's settings start from the stored defaults; Text1 from `interval`.
    FormModel(SettingsStore& defaults, Text interval) : setup_(defaults), interval_(std::move(interval)) {}
    FormModel(const FormModel&) = delete;
    FormModel& operator=(const FormModel&) = delete;

    void Attach(FormEffects& effects) { effects_ = &effects; }
    // Each view hears of every change, in the order they were added.
    void OnChange(std::function<void(FormChange)> view) { views_.push_back(std::move(view)); }

    // The lines and the sequential position. Only the tick changes them in place (it moves the
    // sequential position); the lines change through the commands below.
    ShoutState& State() { return state_; }
    const ShoutState& State() const { return state_; }
    // The pick changes the target in place and then says so (Changed).
    ScanWindow& Target() { return target_; }
    const ScanWindow& Target() const { return target_; }
    WindowSetup& Setup() { return setup_; }
    const WindowSetup& Setup() const { return setup_; }
    // The run from the tick of the box to its stop: its settings, the lines sent, its round.
    ShoutRun& Run() { return run_; }
    const ShoutRun& Run() const { return run_; }
    RunState RunNow() const;
    // HoldingLine: until when (on the run's clock, SteadyClock's milliseconds) the line waits;
    // nothing while it waits for another Ulmora's turn, whose end nobody knows, and when no line is
    // held.
    std::optional<std::int64_t> HeldUntil() const { return run_.HeldUntil(); }
    const Text& Interval() const { return interval_; }
    ShoutMode Mode() const { return mode_; }
    bool Check1Ticked() const { return check1_; }
    // There is content and a target to start with.
    bool ReadyToStart() const { return state_.ContentLoaded && target_.TargetTitle && !target_.TargetTitle->empty(); }

    // Form_Load.
    void Load() { Form_Load(state_); }
    // 自动喊话 clicked, or made so as a click would (the icon's menu, the hotkey, F10, /start, a stop
    // of the sending): the box shows it and Check1_Click starts or stops the timer. A start with
    // 后台发送 towards a window that drops posted keys sends nothing: the box unticks with the notice.
    void ClickCheck1(bool ticked);
    // The box shows this without a click: a start the system gave no timer for.
    void SetCheck1(bool ticked) { SetCheck1Value(ticked ? 1 : 0); }
    // An option button chosen; 单句模式 tells what it does.
    void ClickOption(ShoutMode mode);
    // 加载内容 clicked: LoadTxt_Click appends the lines of the file the user picks.
    void ClickLoadTxt(LoadPlatform& platform) { LoadTxt_Click(*this, platform); }
    // A file dropped on the window or named on the command line: its lines are appended.
    void LoadFile(LoadPlatform& platform, const Text& path) { LoadContentFile(*this, platform, path); }
    // LoadedLines: the lines of one load appended.
    int LineCount() const override { return state_.LineCount; }
    void AppendLines(std::vector<Text> lines) override;
    // The list's "删除选中行" and Delete key: the lines of these List1 items (counting from 0) go.
    void DeleteLines(const std::vector<int>& selectedItems);
    // The list's "清空全部": every line goes once the user agrees.
    void ClearLines(ListEditPlatform& platform);
    const LinesEdit& LastLinesEdit() const { return edit_; }
    // A line went out: List1 shows it selected.
    void LineSent(int line);
    int LineSentLast() const { return lineSent_; }
    // Text1 edited by the user.
    void TypeInterval(const Text& text) { interval_ = text; }
    // Something changed in place (the target after a pick, the setup after a dialog or the
    // delivery menu). Both are in force from the next tick: while the sending runs, a change that
    // has it post to a window that drops posted keys stops it, with the notice a start would give.
    void Changed(FormChange what);

    // The window's half of a 方案, and a 方案 opened in its place (the run settings are the window's
    // own; nothing is stored).
    Scheme CurrentScheme() const;
    void TakeScheme(const Scheme& scheme);

private:
    void Tell(FormChange what);
    // With 后台发送 chosen, the target's lines would go to a window that drops posted keys.
    bool PostsLost(bool allWindows) const;
    // The box unticks and the timer stops, with the notice that says why.
    void RefuseDelivery();

    // ControllerPlatform: Check1_Click and Option3_Click act on the model.
    int Check1Value() override { return check1_ ? 1 : 0; }
    void SetCheck1Value(int value) override;
    Text Text1() override { return interval_; }
    void SetTimer1Enabled(bool enabled) override {
        if (effects_) effects_->SetTimer1Enabled(enabled);
    }
    void SetTimer1Interval(std::int64_t milliseconds) override {
        if (effects_) effects_->SetTimer1Interval(milliseconds);
    }
    void ShowMessage(const Text& text, unsigned style, const Text& title) override {
        if (effects_) effects_->ShowMessage(text, style, title);
    }
    void RunStarting() override {
        if (effects_) effects_->RunStarting();
    }

    ShoutState state_;
    ScanWindow target_;
    WindowSetup setup_;
    Text interval_;
    SteadyClock clock_;
    ShoutRun run_{&clock_};
    LinesEdit edit_;
    int lineSent_ = 0;
    ShoutMode mode_ = ShoutMode::Sequential;
    bool check1_ = false;
    FormEffects* effects_ = nullptr;
    std::vector<std::function<void(FormChange)>> views_;
};

}  // namespace ulmora
