#pragma once
// List1 as the view of the model's lines: it shows the lines whenever they change and the line just
// sent as selected; its context menu ("删除选中行", "清空全部") and its Delete key call the model's
// commands. The list takes several items at once (Ctrl and Shift with a click or the arrow keys), so
// a menu command acts on every selected line.
#include <windows.h>

#include <vector>

#include "engine/list_edit.h"
#include "ui/form_model.h"

namespace ulmora::win32 {

class List1Menu final : public ListEditPlatform {
public:
    // From now on the list shows the model's lines.
    List1Menu(HWND owner, HWND list, FormModel& model);

    // WM_CONTEXTMENU from List1: lParam holds the screen point, or -1 when it came from the keyboard
    // (the menu key, Shift+F10). A right click on a line that is not selected selects only that line;
    // the command then acts on the selection as it stood when the menu opened.
    void ContextMenu(LPARAM point);
    // WM_VKEYTOITEM: the Delete key removes the selected lines. The value to return to the list.
    LRESULT KeyToItem(WPARAM wParam);
    // ListEditPlatform
    bool AskYesNo(const Text& question, const Text& title) override;
    Text AppTitle() override;

private:
    void Show(FormChange what);
    // After a line went out: selects its item and scrolls it into view, unless the menu is open.
    void ShowLineSent(int line);
    void RemoveItems(const std::vector<int>& items);
    std::vector<int> SelectedItems() const;
    void SelectOnly(int item);

    HWND owner_;
    HWND list_;
    FormModel& model_;
    bool menuOpen_ = false;
};

}  // namespace ulmora::win32
