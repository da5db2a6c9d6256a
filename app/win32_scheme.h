#pragma once
// 方案 files in the window: "打开方案(&O)...", "保存方案(&V)" and "另存方案(&A)..." at the end of the
// system menu with 最近的方案 after them, Ctrl+O, Ctrl+S and Ctrl+Shift+S, a .ulmora file dropped on
// the window, and the command line. The decisions are in app/scheme_actions.h; this file reads and
// replaces the window's parts.
#include <windows.h>

#include <functional>
#include <optional>

#include "app/scheme_actions.h"
#include "app/win32_recent_menu.h"
#include "app/window_setup.h"
#include "content/scheme_file.h"

namespace ulmora::win32 {

// The main window as the 方案 commands see it.
struct SchemeParts {
    HWND owner = nullptr;
    // The window's settings and the 方案 file it came from.
    WindowSetup* setup = nullptr;
    std::function<bool()> sendingRuns;  // 自动喊话 is ticked
    std::function<Scheme()> current;    // the window as it is
    // Puts a 方案 in place of the list, the target, the interval, the mode and the settings.
    std::function<void(const Scheme&)> apply;
    // /start: 自动喊话 ticked as a click would tick it, unless it is ticked already.
    std::function<void()> start;
    // Called once a new file replaced the one the window came from.
    std::function<void()> setupChanged;
};

class SchemeCommands final : public SchemePlatform {
public:
    // Loads a content file as the dialog of 加载内容 does; reports its own errors.
    using LoadContent = std::function<void(const Text& path)>;

    SchemeCommands(const SchemeParts& parts, LoadContent loadContent);
    ~SchemeCommands() override;
    SchemeCommands(const SchemeCommands&) = delete;
    SchemeCommands& operator=(const SchemeCommands&) = delete;

    // Adds a separator, the three items and 最近的方案 after the items already in the system menu.
    void AddMenuItems();
    // WM_INITMENUPOPUP: the system menu shows 最近的方案 as they are stored now.
    void OnMenuOpening(HMENU menu, LPARAM lParam) { recent_.OnMenuOpening(menu, lParam); }
    // Ctrl+O, Ctrl+S and Ctrl+Shift+S pressed in the window or one of its controls: handled, true.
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

    // Saves the window to a path of the caller's (a copy for the restart as administrator: the
    // window still comes from its own 方案); false (and a message) when it failed.
    bool SaveTo(const Text& path) { return SaveScheme(path, *this); }

    // SchemePlatform
    bool SendingRuns() override;
    FileBytes ReadWholeFile(const Text& path) override;
    Text FromAnsi(std::string_view bytes) override;
    Scheme CurrentScheme() override;
    void ApplyScheme(const Scheme& scheme) override;
    std::optional<Text> ReplaceFile(const Text& path, const std::string& bytes) override;
    void ShowMessage(const Text& text, unsigned style) override;

private:
    void AskAndOpen();
    // 保存方案: to the file the window came from, or asked for the first time.
    void Save();
    void AskAndSave();
    std::optional<Text> Ask(bool save);
    // Opens a 方案 the user chose (a dialog, a drop, the command line, 最近的方案), which the window
    // then comes from.
    void Open(const Text& path);
    // The window now comes from the file at `path`, which goes to the top of 最近的方案.
    void CameFrom(const Text& path);

    SchemeParts parts_;
    LoadContent loadContent_;
    HACCEL accelerators_ = nullptr;
    RecentMenu recent_;
};

}  // namespace ulmora::win32
