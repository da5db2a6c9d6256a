#pragma once
// 方案 files in the window: "打开方案(&O)..." and "保存方案(&V)..." at the end of the system menu,
// Ctrl+O and Ctrl+S, a .ulmora file dropped on the window, and the command line. The decisions are
// in app/scheme_actions.h; this file reads and replaces the window's parts.
#include <windows.h>

#include <functional>
#include <optional>

#include "engine/delivery_choice.h"
#include "engine/shout_state.h"
#include "engine/user_settings.h"
#include "platform/win32_settings.h"
#include "app/scheme_actions.h"

namespace ulmora::win32 {

// The parts of the main window a 方案 holds.
struct SchemeParts {
    HWND owner = nullptr;
    HWND list1 = nullptr;
    HWND text1 = nullptr;
    HWND check1 = nullptr;
    HWND options[3] = {};  // Option1..Option3
    ShoutState* state = nullptr;
    ScanWindow* target = nullptr;
    // The delivery chosen in the window, and another one put in force (an opened 方案's).
    std::function<Delivery()> delivery;
    std::function<void(Delivery)> setDelivery;
    // The run settings in force now (the stored ones, or this window's own when they could not be
    // stored).
    std::function<RunSettings()> run;
    // Puts other run settings in force (an opened 方案's).
    std::function<void(const RunSettings&)> setRun;
};

class SchemeCommands final : public SchemePlatform {
public:
    // Loads a content file as the dialog of 加载内容 does; reports its own errors.
    using LoadContent = std::function<void(const Text& path)>;

    SchemeCommands(const SchemeParts& parts, LoadContent loadContent);
    ~SchemeCommands() override;
    SchemeCommands(const SchemeCommands&) = delete;
    SchemeCommands& operator=(const SchemeCommands&) = delete;

    // Adds a separator and the two items after the items already in the system menu.
    void AddMenuItems();
    // Ctrl+O and Ctrl+S pressed in the window or one of its controls: handled, true.
    bool TranslateKeys(MSG& message);
    // WM_SYSCOMMAND from the menu, or WM_COMMAND from the keys.
    static bool IsOwnSysCommand(WPARAM command);
    static bool IsOwnCommand(WPARAM wParam);
    void OnSysCommand(WPARAM command);
    void OnCommand(WPARAM wParam) { OnSysCommand(LOWORD(wParam)); }
    // A file dropped on the window or named on the command line: a 方案 opens, any other file loads
    // as content.
    void OpenPath(const Text& path);
    // The program's command line, once the window is shown: its paths in order, then /start.
    // `removeAfterReading` says which 方案 is a copy made for this start alone, to be deleted once read.
    void RunCommandLine(const Text& commandLine, const std::function<bool(const Text& path)>& removeAfterReading);

    // Saves the window to a path of the caller's; false (and a message) when it failed.
    bool SaveTo(const Text& path) { return SaveScheme(path, *this); }

    // SchemePlatform
    bool SendingRuns() override;
    FileBytes ReadWholeFile(const Text& path) override;
    Text FromAnsi(std::string_view bytes) override;
    Scheme CurrentScheme() override;
    void ApplyScheme(const Scheme& scheme) override;
    SettingsStore& UserSettingsStore() override { return store_; }
    std::optional<Text> ReplaceFile(const Text& path, const std::string& bytes) override;
    void ShowMessage(const Text& text, unsigned style) override;

private:
    void AskAndOpen();
    void AskAndSave();
    std::optional<Text> Ask(bool save);

    SchemeParts parts_;
    LoadContent loadContent_;
    RegistrySettingsStore store_;
    HACCEL accelerators_ = nullptr;
    // The 方案 opened or saved last: the save dialog offers its name.
    Text currentPath_;
};

}  // namespace ulmora::win32
