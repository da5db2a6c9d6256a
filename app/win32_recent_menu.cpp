#include "app/win32_recent_menu.h"

#include "app/window_ids.h"
#include "platform/win32_settings.h"
#include "platform/win32_text.h"

namespace ulmora::win32 {
namespace {

const wchar_t kValueName[] = L"RecentSchemes";
constexpr UINT kFirstEntryCommand = ids::kFirstRecentCommand;
constexpr UINT kNoneCommand = kFirstEntryCommand + kMaxRecentSchemes * 0x10;

bool IsOwn(UINT id) { return id >= kFirstEntryCommand && id <= kNoneCommand && id % 0x10 == 0; }

}  // namespace

std::optional<Text> RegistryRecentStore::ReadRecent() { return ReadUserList(kValueName); }

bool RegistryRecentStore::WriteRecent(const Text& value) { return WriteUserList(kValueName, value); }

void RecentMenu::Attach(HWND window) {
    window_ = window;
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    Show(menu);
}

void RecentMenu::OnMenuOpening(HMENU menu, LPARAM lParam) {
    if (!HIWORD(lParam) || !window_) return;  // not the system menu
    HMENU own = GetSystemMenu(window_, FALSE);
    Show(own ? own : menu);
}

bool RecentMenu::IsOwnCommand(WPARAM command) { return IsOwn(static_cast<UINT>(command & 0xFFF0)); }

std::optional<Text> RecentMenu::PathOf(WPARAM command) const {
    const UINT id = static_cast<UINT>(command & 0xFFF0);
    if (id < kFirstEntryCommand || id >= kNoneCommand) return std::nullopt;
    const std::size_t index = (id - kFirstEntryCommand) / 0x10;
    if (index >= shown_.size()) return std::nullopt;
    return shown_[index];
}

void RecentMenu::Show(HMENU menu) {
    // The items go where the old ones were (at the end when there were none yet), so that items
    // added after them stay where they are.
    int position = -1;
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        const UINT id = GetMenuItemID(menu, i);
        if (id == static_cast<UINT>(-1) || !IsOwn(id)) continue;
        DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
        position = i;
    }
    shown_ = recent_.List();
    if (position < 0) position = GetMenuItemCount(menu);
    if (shown_.empty()) {
        InsertMenuW(menu, static_cast<UINT>(position), MF_BYPOSITION | MF_STRING | MF_GRAYED, kNoneCommand,
                    W(Text(kNoRecentSchemes)));
        return;
    }
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        InsertMenuW(menu, static_cast<UINT>(position) + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING,
                    kFirstEntryCommand + static_cast<UINT>(i) * 0x10, W(RecentMenuLabel(i, shown_[i])));
    }
}

}  // namespace ulmora::win32
