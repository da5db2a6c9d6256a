#include "ui/win32_run_settings_dialog.h"

#include <cstddef>
#include <optional>
#include <vector>

#include "app/window_ids.h"
#include "platform/win32_text.h"
#include "ui/win32_dialog_box.h"
#include "ui/res/resource.h"
#include "ui/run_settings_form.h"

namespace ulmora::win32 {
namespace {


int FieldId(std::size_t field) { return IDC_RUN_SETTING_FIRST + static_cast<int>(field); }

void FillFields(HWND dialog, const RunSettings& settings) {
    const std::vector<RunSettingsField> fields = RunSettingsFields(settings);
    const std::vector<const NumberSetting*> list = RunSettingsDialogList();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (IsFlagSetting(*list[i]))
            CheckDlgButton(dialog, FieldId(i), fields[i].ticked ? BST_CHECKED : BST_UNCHECKED);
        else
            SetDlgItemTextW(dialog, FieldId(i), W(fields[i].text));
    }
}

std::vector<RunSettingsField> Read(HWND dialog) {
    std::vector<RunSettingsField> fields;
    const std::vector<const NumberSetting*> list = RunSettingsDialogList();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (IsFlagSetting(*list[i]))
            fields.push_back({Text(), IsDlgButtonChecked(dialog, FieldId(i)) == BST_CHECKED});
        else
            fields.push_back({WindowText(GetDlgItem(dialog, FieldId(i))), false});
    }
    return fields;
}

struct DialogState : DialogHandlers {
    explicit DialogState(const RunSettings& current) : current(current) {}

    void Fill(HWND dialog) override { FillFields(dialog, current); }  // the focus goes to the first edit

    // 确定: every value read, or the first bad one refused with its range and the focus on its edit,
    // its text selected for typing over.
    void Confirm(HWND dialog) override {
        const RunSettingsEntry entry = ReadRunSettingsFields(Read(dialog), current);
        if (!entry.settings) {
            RefuseEdit(dialog, FieldId(entry.badField), entry.problem);
            return;
        }
        chosen = entry.settings;
        EndDialog(dialog, IDOK);
    }

    RunSettings current;
    std::optional<RunSettings> chosen;
};

}  // namespace

void AddRunSettingsItem(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // T: no letter of the system's own items (还原 R, 移动 M, 大小 S, 最小化 N, 最大化 X, 关闭 C;
    // Wine adds A). The menu takes the first item with the letter pressed, even a disabled one.
    AppendMenuW(menu, MF_STRING, ids::kRunSettingsCommand, L"运行设置(&T)...");
}

bool IsRunSettingsCommand(WPARAM command) { return (command & 0xFFF0) == ids::kRunSettingsCommand; }

bool EditRunSettings(HINSTANCE instance, HWND owner, WindowSetup& setup) {
    DialogState state(setup.Run());
    if (OpenDialog(instance, IDD_RUN_SETTINGS, owner, state, L"运行设置") != IDOK || !state.chosen) return false;
    if (!setup.ChooseRunSettings(*state.chosen)) {
        MessageBoxW(owner, L"运行设置已更改，但无法保存：下次启动时仍是原来的设置。", W(kProgramTitle),
                    MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}

}  // namespace ulmora::win32
