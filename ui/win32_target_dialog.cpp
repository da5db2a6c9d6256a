#include "ui/win32_target_dialog.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "app/window_ids.h"
#include "targeting/win32_windows.h"
#include "platform/win32_text.h"
#include "ui/res/resource.h"
#include "targeting/target_form.h"
#include "ui/win32_dialog_box.h"

namespace ulmora::win32 {
namespace {


HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_TARGET_LIST); }

// One line per window: its title, a tab, its program; the tab stop puts the programs in a column
// at two thirds of the list's width, in dialog units.
void FillList(HWND dialog, const std::vector<WindowSeen>& rows) {
    HWND list = List(dialog);
    RECT inside{};
    GetClientRect(list, &inside);
    RECT unit{0, 0, 4, 8};
    MapDialogRect(dialog, &unit);
    int stop = unit.right > 0 ? (inside.right - inside.left) * 2 / 3 * 4 / unit.right : 180;
    SendMessageW(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Text line = rows[i].title;
        for (char16_t& c : line)
            if (c == u'\t') c = u' ';  // a tab in a title would move its rest into the program's column
        if (!rows[i].program.empty()) line += u"\t" + rows[i].program;
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(line)));
        if (at >= 0) SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
}

const WindowSeen* SelectedRow(HWND dialog, const std::vector<WindowSeen>& rows) {
    const LRESULT at = SendMessageW(List(dialog), LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return nullptr;
    const LRESULT index = SendMessageW(List(dialog), LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    return index >= 0 && static_cast<std::size_t>(index) < rows.size() ? &rows[static_cast<std::size_t>(index)] : nullptr;
}

struct DialogState : DialogHandlers {
    DialogState(const Text& title, bool titleContains) : title(title), titleContains(titleContains) {}

    void Fill(HWND dialog) override {  // the focus goes to the edit, its text selected
        SetDlgItemTextW(dialog, IDC_TARGET_TITLE, W(title));
        CheckDlgButton(dialog, IDC_TARGET_CONTAINS, titleContains ? BST_CHECKED : BST_UNCHECKED);
        rows = TargetRows(VisibleTopLevelWindows(true));
        FillList(dialog, rows);
    }

    // 确定 (also Enter, on a row of the list too): the title and the row read, or the empty edit
    // refused with the focus on it.
    void Confirm(HWND dialog) override {
        const TargetEntry entry = ReadTargetForm(WindowText(GetDlgItem(dialog, IDC_TARGET_TITLE)),
                                                 SelectedRow(dialog, rows),
                                                 IsDlgButtonChecked(dialog, IDC_TARGET_CONTAINS) == BST_CHECKED);
        if (!entry.choice) {
            MessageBoxW(dialog, W(entry.problem), W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
            SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_TARGET_TITLE)), TRUE);
            return;
        }
        chosen = entry.choice;
        EndDialog(dialog, IDOK);
    }

    // A row selected puts its title in the edit; a double click on a row is 确定.
    bool Command(HWND dialog, WORD id, WORD code) override {
        if (id != IDC_TARGET_LIST) return false;
        const WindowSeen* row = SelectedRow(dialog, rows);
        if (code == LBN_SELCHANGE && row) SetDlgItemTextW(dialog, IDC_TARGET_TITLE, W(row->title));
        if (code == LBN_DBLCLK && row) Confirm(dialog);
        return true;
    }

    Text title;
    bool titleContains = false;
    std::vector<WindowSeen> rows;  // read when the dialog opens
    std::optional<TargetChoice> chosen;
};

}  // namespace

void AddTargetItem(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    // W: no letter of the system's own items nor of our others.
    AppendMenuW(menu, MF_STRING, ids::kTargetCommand, L"目标窗口(&W)...");
}

bool IsTargetCommand(WPARAM command) { return (command & 0xFFF0) == ids::kTargetCommand; }

bool EditTarget(HINSTANCE instance, HWND owner, ScanWindow& target, WindowSetup& setup) {
    DialogState state(target.TargetTitle.value_or(Text()), setup.Run().TitleContains);
    if (OpenDialog(instance, IDD_TARGET, owner, state, L"目标窗口") != IDOK || !state.chosen) return false;
    RunSettings chosen = setup.Run();
    TakeTargetChoice(*state.chosen, target, chosen);
    if (!setup.ChooseTitleContains(chosen.TitleContains))
        MessageBoxW(owner, L"目标窗口已更改，但“标题包含这些文字即可”无法保存：下次启动时仍是原来的设置。",
                    W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void EditTargetOf(HINSTANCE instance, HWND owner, FormModel& model) {
    if (model.Check1Ticked()) {
        MessageBoxW(owner, W(Text(kStopBeforeTargetChange)), W(kProgramTitle), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (EditTarget(instance, owner, model.Target(), model.Setup())) model.Changed(FormChange::Target);
}

}  // namespace ulmora::win32
