#include "ui/win32_target_dialog.h"

#include <exception>
#include <optional>
#include <new>
#include <string>
#include <vector>

#include "app/window_ids.h"
#include "targeting/win32_windows.h"
#include "platform/win32_text.h"
#include "ui/res/resource.h"
#include "targeting/target_form.h"
#include "ui/win32_dialog_box.h"

namespace ulmora::win32 {
namespace {

const wchar_t kProgramTitle[] = L"Ulmora";

struct DialogState {
    Text title;
    bool titleContains = false;
    std::vector<WindowSeen> rows;  // read when the dialog opens
    std::optional<TargetChoice> chosen;
};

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

const WindowSeen* SelectedRow(HWND dialog, const DialogState& state) {
    const LRESULT at = SendMessageW(List(dialog), LB_GETCURSEL, 0, 0);
    if (at == LB_ERR) return nullptr;
    const LRESULT index = SendMessageW(List(dialog), LB_GETITEMDATA, static_cast<WPARAM>(at), 0);
    return index >= 0 && static_cast<std::size_t>(index) < state.rows.size() ? &state.rows[static_cast<std::size_t>(index)]
                                                                           : nullptr;
}

// 确定: the title and the row read, or the empty edit refused with the focus on it.
void Confirm(HWND dialog, DialogState& state) {
    const TargetEntry entry = ReadTargetForm(WindowText(GetDlgItem(dialog, IDC_TARGET_TITLE)),
                                             SelectedRow(dialog, state),
                                             IsDlgButtonChecked(dialog, IDC_TARGET_CONTAINS) == BST_CHECKED);
    if (!entry.choice) {
        MessageBoxW(dialog, W(entry.problem), kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDC_TARGET_TITLE)), TRUE);
        return;
    }
    state.chosen = entry.choice;
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may pass through the system's dialog code: the dialog stays open and says so.
    try {
        switch (message) {
            case WM_INITDIALOG: {
                SetWindowLongPtrW(dialog, DWLP_USER, lParam);
                auto* state = reinterpret_cast<DialogState*>(lParam);
                SetDlgItemTextW(dialog, IDC_TARGET_TITLE, W(state->title));
                CheckDlgButton(dialog, IDC_TARGET_CONTAINS, state->titleContains ? BST_CHECKED : BST_UNCHECKED);
                state->rows = TargetRows(VisibleTopLevelWindows(true));
                FillList(dialog, state->rows);
                CentreOnOwner(dialog);
                return TRUE;  // the focus goes to the edit, its text selected
            }
            case WM_COMMAND: {
                auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
                if (!state) break;
                if (LOWORD(wParam) == IDC_TARGET_LIST) {
                    // A row selected puts its title in the edit; a double click on a row is 确定.
                    const WindowSeen* row = SelectedRow(dialog, *state);
                    if (HIWORD(wParam) == LBN_SELCHANGE && row) SetDlgItemTextW(dialog, IDC_TARGET_TITLE, W(row->title));
                    if (HIWORD(wParam) == LBN_DBLCLK && row) Confirm(dialog, *state);
                    return TRUE;
                }
                if (HIWORD(wParam) != BN_CLICKED) break;
                if (LOWORD(wParam) == IDOK) {  // also Enter, on a row of the list too
                    Confirm(dialog, *state);
                    return TRUE;
                }
                if (LOWORD(wParam) == IDCANCEL) {  // also Esc and the close box
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
                }
                break;
            }
            default:
                break;
        }
    } catch (const std::bad_alloc&) {
        MessageBoxW(dialog, L"内存不足，操作未能完成。", kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    } catch (const std::exception&) {
        MessageBoxW(dialog, L"操作未能完成。", kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void AddTargetItem(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    // W: no letter of the system's own items nor of our others.
    AppendMenuW(menu, MF_STRING, ids::kTargetCommand, L"目标窗口(&W)...");
}

bool IsTargetCommand(WPARAM command) { return (command & 0xFFF0) == ids::kTargetCommand; }

bool EditTarget(HINSTANCE instance, HWND owner, ScanWindow& target, WindowSetup& setup) {
    const std::vector<std::uint8_t> dialog = DialogTemplateInMessageFont(instance, IDD_TARGET);
    DialogState state{target.TargetTitle.value_or(Text()), setup.Run().TitleContains, {}, std::nullopt};
    const INT_PTR result =
        dialog.empty() ? -1
                       : DialogBoxIndirectParamW(instance, reinterpret_cast<LPCDLGTEMPLATEW>(dialog.data()), owner,
                                                 DialogProc, reinterpret_cast<LPARAM>(&state));
    if (result == -1) {
        MessageBoxW(owner, L"无法打开“目标窗口”对话框。", kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (result != IDOK || !state.chosen) return false;
    RunSettings chosen = setup.Run();
    TakeTargetChoice(*state.chosen, target, chosen);
    if (!setup.ChooseTitleContains(chosen.TitleContains))
        MessageBoxW(owner, L"目标窗口已更改，但“标题包含这些文字即可”无法保存：下次启动时仍是原来的设置。",
                    kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void EditTargetOf(HINSTANCE instance, HWND owner, FormModel& model) {
    if (model.Check1Ticked()) {
        MessageBoxW(owner, W(Text(kStopBeforeTargetChange)), kProgramTitle, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (EditTarget(instance, owner, model.Target(), model.Setup())) model.Changed(FormChange::Target);
}

}  // namespace ulmora::win32
