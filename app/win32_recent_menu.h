#pragma once
// 最近的方案 in the window's system menu: after the 方案 items, a separator and one item per 方案 of
// the shared list ("&1 D:\喊话\甲.ulmora"), or the grayed "（没有最近的方案）". The list is kept in the
// registry beside the settings (RecentSchemes), so the items are made afresh each time the menu opens.
#include <windows.h>

#include <optional>
#include <vector>

#include "app/recent_schemes.h"
#include "engine/text.h"

namespace ulmora::win32 {

// The list under HKCU\Software\Ulmora, value RecentSchemes (REG_MULTI_SZ).
class RegistryRecentStore final : public RecentSchemeStore {
public:
    std::optional<Text> ReadRecent() override;
    bool WriteRecent(const Text& value) override;
};

class RecentMenu {
public:
    // Adds the separator and the items at the end of the window's system menu.
    void Attach(HWND window);
    // For WM_INITMENUPOPUP: when the menu opening is the window's system menu, its items show the
    // list as it is stored now.
    void OnMenuOpening(HMENU menu, LPARAM lParam);
    // For WM_SYSCOMMAND: whether the command is one of the items.
    static bool IsOwnCommand(WPARAM command);
    // The path of the entry chosen, when the command is one of the entries shown.
    std::optional<Text> PathOf(WPARAM command) const;

    // A 方案 opened or saved goes to the top; one whose file is gone leaves the list. A list that
    // cannot be stored stays as it was: it is only a help for finding files again.
    void Opened(const Text& path) { recent_.Add(path); }
    void Missing(const Text& path) { recent_.Remove(path); }

private:
    void Show(HMENU menu);

    HWND window_ = nullptr;
    RegistryRecentStore store_;
    RecentSchemes recent_{store_};
    // The paths of the entries as the menu shows them now, in order.
    std::vector<Text> shown_;
};

}  // namespace ulmora::win32
