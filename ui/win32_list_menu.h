#pragma once
// List1's context menu ("删除选中行", "清空全部"), its Delete key, and showing the line just sent.
// The list takes several items at once (Ctrl and Shift with a click or the arrow keys), so a menu
// command acts on every selected line.
#include <windows.h>

#include <vector>

#include "engine/list_edit.h"

namespace ulmora::win32 {

class List1Menu final : public ListEditPlatform {
public:
    List1Menu(HWND owner, HWND list, ShoutState& state) : owner_(owner), list_(list), state_(state) {}

    // WM_CONTEXTMENU from List1: lParam holds the screen point, or -1 when it came from the keyboard
    // (the menu key, Shift+F10). A right click on a line that is not selected selects only that line;
    // the command then acts on the selection as it stood when the menu opened.
    void ContextMenu(LPARAM point);
    // WM_VKEYTOITEM: the Delete key removes the selected lines. The value to return to the list.
    LRESULT KeyToItem(WPARAM wParam);
    // After a line went out: selects its item and scrolls it into view, unless the menu is open.
    void ShowLineSent(int line);

    // ListEditPlatform
    void RemoveList1Items(const std::vector<int>& items) override;
    void ClearList1() override;
    bool AskYesNo(const Text& question, const Text& title) override;
    Text AppTitle() override;

private:
    std::vector<int> SelectedItems() const;
    void SelectOnly(int item);

    HWND owner_;
    HWND list_;
    ShoutState& state_;
    bool menuOpen_ = false;
};

}  // namespace ulmora::win32
