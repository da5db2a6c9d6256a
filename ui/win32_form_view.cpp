#include "ui/win32_form_view.h"

#include "platform/win32_text.h"

namespace ulmora::win32 {
namespace {

const char* const kOptions[] = {"Option1", "Option2", "Option3"};

}  // namespace

void FormView::Attach(const FormControls& form, FormModel& model, Clicks clicks) {
    form_ = &form;
    model_ = &model;
    clicks_ = std::move(clicks);
    model.OnChange([this](FormChange what) { Show(what); });
}

void FormView::Show(FormChange what) {
    switch (what) {
        case FormChange::Check1:
            SendMessageW(form_->Control("Check1"), BM_SETCHECK, model_->Check1Ticked() ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case FormChange::Interval:
            SetWindowTextW(form_->Control("Text1"), W(model_->Interval()));
            break;
        case FormChange::Mode: {
            const int selected = static_cast<int>(model_->Mode());
            for (int i = 0; i < 3; ++i)
                SendMessageW(form_->Control(kOptions[i]), BM_SETCHECK, i == selected ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        }
        case FormChange::Lines:
        case FormChange::LinesAdded:
        case FormChange::LinesRemoved:
        case FormChange::LineSent:
            break;  // List1Menu shows the lines
        case FormChange::Target:
        case FormChange::Setup:
        case FormChange::Schedule:
            break;  // the window's tip and menus show these
    }
}

bool FormView::OnCommand(WPARAM wParam, LPARAM lParam) {
    const HWND from = reinterpret_cast<HWND>(lParam);
    if (!from || !form_) return false;  // none of the controls, or before they are all made
    if (from == form_->Control("Text1")) {
        if (HIWORD(wParam) == EN_CHANGE) model_->TypeInterval(WindowText(from));
        return true;
    }
    if (HIWORD(wParam) != BN_CLICKED) return false;
    if (from == form_->Control("LoadTxt")) {
        if (clicks_.loadTxt) clicks_.loadTxt();
        return true;
    }
    if (from == form_->Control("Check1")) {
        // The box has ticked or unticked itself; the model turns the same way.
        if (clicks_.check1) clicks_.check1(!model_->Check1Ticked());
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (from != form_->Control(kOptions[i])) continue;
        model_->ClickOption(static_cast<ShoutMode>(i));
        return true;
    }
    return false;
}

}  // namespace ulmora::win32
