#include "ui/win32_schedule_dialog.h"

#include <optional>

#include "app/window_ids.h"
#include "platform/win32_text.h"
#include "ui/res/resource.h"
#include "ui/win32_dialog_box.h"

namespace ulmora::win32 {
namespace {

bool Ticked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Tick(HWND dialog, int id, bool ticked) { CheckDlgButton(dialog, id, ticked ? BST_CHECKED : BST_UNCHECKED); }

struct DialogState : DialogHandlers {
    explicit DialogState(ScheduleFields fields) : fields(std::move(fields)) {}

    void Fill(HWND dialog) override {
        Tick(dialog, IDC_SCHEDULE_START_ON, fields.startTicked);
        SetDlgItemTextW(dialog, IDC_SCHEDULE_START, W(fields.start));
        Tick(dialog, IDC_SCHEDULE_STOP_ON, fields.stopTicked);
        SetDlgItemTextW(dialog, IDC_SCHEDULE_STOP, W(fields.stop));
        Tick(dialog, IDC_SCHEDULE_DAILY, fields.daily);
    }

    // 确定: the schedule, or the first ticked box without a time refused, the cursor back in it with
    // its text selected for typing over.
    void Confirm(HWND dialog) override {
        const ScheduleFields read{Ticked(dialog, IDC_SCHEDULE_START_ON),
                                  WindowText(GetDlgItem(dialog, IDC_SCHEDULE_START)),
                                  Ticked(dialog, IDC_SCHEDULE_STOP_ON), WindowText(GetDlgItem(dialog, IDC_SCHEDULE_STOP)),
                                  Ticked(dialog, IDC_SCHEDULE_DAILY)};
        const ScheduleEntry entry = ReadScheduleFields(read);
        if (!entry.schedule) {
            RefuseEdit(dialog, entry.badField == ScheduleField::Start ? IDC_SCHEDULE_START : IDC_SCHEDULE_STOP,
                       kBadClockTime);
            return;
        }
        fields = read;
        chosen = entry.schedule;
        EndDialog(dialog, IDOK);
    }

    ScheduleFields fields;
    std::optional<ShoutSchedule> chosen;
};

}  // namespace

void AddScheduleItem(HWND window) {
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu) return;
    // D: a letter no other item of the menu uses.
    AppendMenuW(menu, MF_STRING, ids::kScheduleCommand, L"定时(&D)...");
}

bool IsScheduleCommand(WPARAM command) { return (command & 0xFFF0) == ids::kScheduleCommand; }

bool EditSchedule(HINSTANCE instance, HWND owner, WindowSetup& setup, ScheduleFields& kept) {
    DialogState state(ScheduleFieldsOf(setup.Schedule(), kept));
    if (OpenDialog(instance, IDD_SCHEDULE, owner, state, L"定时") != IDOK || !state.chosen) return false;
    kept = state.fields;
    setup.ChooseSchedule(*state.chosen);
    return true;
}

}  // namespace ulmora::win32
