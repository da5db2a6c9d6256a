#include "ui/win32_list_menu.h"

#include <windowsx.h>

#include <span>

#include "app/window_ids.h"
#include "content/win32_content.h"
#include "content/win32_file_dialog.h"
#include "platform/win32_text.h"

namespace ulmora::win32 {
namespace {

// Clears the flag however the menu ends.
class MenuOpen {
public:
    explicit MenuOpen(bool& flag) : flag_(flag) { flag_ = true; }
    ~MenuOpen() { flag_ = false; }
    MenuOpen(const MenuOpen&) = delete;
    MenuOpen& operator=(const MenuOpen&) = delete;

private:
    bool& flag_;
};

}  // namespace

List1Menu::List1Menu(HWND owner, HWND list, FormModel& model) : owner_(owner), list_(list), model_(model) {
    model.OnChange([this](FormChange what) { Show(what); });
}

void List1Menu::Show(FormChange what) {
    const ShoutState& state = model_.State();
    switch (what) {
        case FormChange::Lines:
            SendMessageW(list_, LB_RESETCONTENT, 0, 0);
            if (state.LineCount > 0) AppendToListBox(list_, std::span<const Text>(state.ShoutLines).subspan(1));
            break;
        case FormChange::LinesAdded: {
            const auto first = static_cast<std::size_t>(model_.LastLinesEdit().firstAdded);
            if (first >= 1 && first < state.ShoutLines.size())
                AppendToListBox(list_, std::span<const Text>(state.ShoutLines).subspan(first));
            break;
        }
        case FormChange::LinesRemoved:
            RemoveItems(model_.LastLinesEdit().removedItems);
            break;
        case FormChange::LineSent:
            ShowLineSent(model_.LineSentLast());
            break;
        default:
            break;
    }
}

std::vector<int> List1Menu::SelectedItems() const {
    const LRESULT count = SendMessageW(list_, LB_GETSELCOUNT, 0, 0);
    // Covers both an empty selection and LB_ERR, which is negative; neither may become a vector
    // size.
    if (count <= 0) return {};
    std::vector<int> items(static_cast<std::size_t>(count));
    const LRESULT got = SendMessageW(list_, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(items.data()));
    items.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return items;
}

void List1Menu::SelectOnly(int item) {
    // An index of -1 applies to all items, so this clears the whole selection before one item is
    // selected.
    SendMessageW(list_, LB_SETSEL, FALSE, -1);
    SendMessageW(list_, LB_SETSEL, TRUE, item);
    // A later Shift+click extends the selection from this item.
    SendMessageW(list_, LB_SETANCHORINDEX, static_cast<WPARAM>(item), 0);
    // The caret item is scrolled until it is fully in view.
    SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(item), FALSE);
}

void List1Menu::ContextMenu(LPARAM point) {
    POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
    if (point == -1) {
        // From the keyboard: under the caret line when it is in view, else at the list's corner.
        RECT item{};
        const LRESULT caret = SendMessageW(list_, LB_GETCARETINDEX, 0, 0);
        RECT inside{};
        GetClientRect(list_, &inside);
        if (caret >= 0 && SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(caret), reinterpret_cast<LPARAM>(&item)) != LB_ERR &&
            item.bottom > 0 && item.bottom <= inside.bottom) {
            at = {item.left + 8, item.bottom};
        } else {
            at = {inside.left + 8, inside.top + 8};
        }
        ClientToScreen(list_, &at);
    } else {
        POINT client = at;
        ScreenToClient(list_, &client);
        const LRESULT hit = SendMessageW(list_, LB_ITEMFROMPOINT, 0, MAKELPARAM(client.x, client.y));
        const int item = LOWORD(hit);
        RECT itemRect{};
        if (HIWORD(hit) == 0 &&
            SendMessageW(list_, LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&itemRect)) != LB_ERR &&
            PtInRect(&itemRect, client) && SendMessageW(list_, LB_GETSEL, static_cast<WPARAM>(item), 0) <= 0) {
            SelectOnly(item);
        }
    }

    const std::vector<int> selected = SelectedItems();
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    AppendMenuW(menu, MF_STRING | (selected.empty() ? MF_GRAYED : 0), ids::kDeleteSelectedCommand, L"删除选中行");
    AppendMenuW(menu, MF_STRING | (model_.State().LineCount == 0 ? MF_GRAYED : 0), ids::kClearAllCommand, L"清空全部");
    UINT command = 0;
    {
        // Ticks go on while the menu is open; they leave the selection it acts on alone.
        MenuOpen open(menuOpen_);
        command = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                                     at.x, at.y, owner_, nullptr));
    }
    DestroyMenu(menu);
    if (command == ids::kDeleteSelectedCommand) model_.DeleteLines(selected);
    if (command == ids::kClearAllCommand) model_.ClearLines(*this);
}

LRESULT List1Menu::KeyToItem(WPARAM wParam) {
    if (LOWORD(wParam) != VK_DELETE) return -1;  // the list's own handling
    model_.DeleteLines(SelectedItems());
    return -2;
}

void List1Menu::ShowLineSent(int line) {
    if (menuOpen_) return;
    const int item = line - 1;
    if (item < 0 || item >= model_.State().LineCount) return;
    SelectOnly(item);
}

void List1Menu::RemoveItems(const std::vector<int>& items) {
    if (items.empty()) return;
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    for (auto it = items.rbegin(); it != items.rend(); ++it) SendMessageW(list_, LB_DELETESTRING, static_cast<WPARAM>(*it), 0);
    // The caret goes to the line that took the place of the first one removed.
    const int count = model_.State().LineCount;
    if (count > 0) SendMessageW(list_, LB_SETCARETINDEX, static_cast<WPARAM>(items.front() < count ? items.front() : count - 1), FALSE);
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(list_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
}

bool List1Menu::AskYesNo(const Text& question, const Text& title) {
    return MessageBoxW(owner_, W(question), W(title), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

Text List1Menu::AppTitle() { return kProgramTitle; }

}  // namespace ulmora::win32
