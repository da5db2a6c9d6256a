#include "ui/win32_send_format_dialog.h"

#include <optional>

#include "app/window_ids.h"
#include "platform/win32_text.h"
#include "ui/res/resource.h"
#include "ui/send_format_form.h"
#include "ui/win32_dialog_box.h"

namespace ulmora::win32 {
namespace {

int FieldId(SendFormatField field) {
    switch (field) {
    case SendFormatField::Before:
        return IDC_FORMAT_BEFORE;
    case SendFormatField::BeforePause:
        return IDC_FORMAT_PAUSE;
    case SendFormatField::After:
        return IDC_FORMAT_AFTER;
    case SendFormatField::MaxLength:
        break;
    }
    return IDC_FORMAT_MAX_LENGTH;
}

struct DialogState : DialogHandlers {
    explicit DialogState(const SendFormat& current) : current(current) {}

    // The focus goes to the first edit.
    void Fill(HWND dialog) override {
        const SendFormatFields fields = SendFormatFieldsOf(current);
        // No more than a stored key string can hold.
        SendDlgItemMessageW(dialog, IDC_FORMAT_BEFORE, EM_LIMITTEXT, kMaxFormatKeys, 0);
        SendDlgItemMessageW(dialog, IDC_FORMAT_AFTER, EM_LIMITTEXT, kMaxFormatKeys, 0);
        SetDlgItemTextW(dialog, IDC_FORMAT_BEFORE, W(fields.before));
        SetDlgItemTextW(dialog, IDC_FORMAT_PAUSE, W(fields.beforePause));
        SetDlgItemTextW(dialog, IDC_FORMAT_AFTER, W(fields.after));
        SetDlgItemTextW(dialog, IDC_FORMAT_MAX_LENGTH, W(fields.maxLength));
    }

    // 确定: every value read, or the first wrong one refused with its message and the focus on its
    // edit, its text selected for typing over.
    void Confirm(HWND dialog) override {
        const auto text = [dialog](int id) { return WindowText(GetDlgItem(dialog, id)); };
        const SendFormatEntry entry = ReadSendFormatFields(
            {text(IDC_FORMAT_BEFORE), text(IDC_FORMAT_PAUSE), text(IDC_FORMAT_AFTER), text(IDC_FORMAT_MAX_LENGTH)});
        if (!entry.format) {
            RefuseEdit(dialog, FieldId(entry.badField), entry.problem);
            return;
        }
        chosen = entry.format;
        EndDialog(dialog, IDOK);
    }

    SendFormat current;
    std::optional<SendFormat> chosen;
};

}  // namespace

void AddSendFormatItem(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    // F: no letter of the system's own items nor of the program's others.
    AppendMenuW(menu, MF_STRING, ids::kSendFormatCommand, L"发送格式(&F)...");
}

bool IsSendFormatCommand(WPARAM command) { return (command & 0xFFF0) == ids::kSendFormatCommand; }

bool EditSendFormat(HINSTANCE instance, HWND owner, WindowSetup& setup) {
    DialogState state(setup.Run().format);
    if (OpenDialog(instance, IDD_SEND_FORMAT, owner, state, L"发送格式") != IDOK || !state.chosen) return false;
    if (!setup.ChooseSendFormat(*state.chosen)) {
        MessageBoxW(owner, L"发送格式已更改，但无法保存：下次启动时仍是原来的格式。", W(kProgramTitle),
                    MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}

}  // namespace ulmora::win32
