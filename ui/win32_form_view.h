#pragma once
// The controls of Speak_Form as views of the window's model: 自动喊话's box, Text1 and the option
// buttons show what the model holds whenever it changes in another way than through
// them; what the user does in them goes to the model's commands.
#include <windows.h>

#include <functional>

#include "ui/form_model.h"
#include "ui/win32_form_controls.h"

namespace ulmora::win32 {

class FormView {
public:
    // What the window adds to a click: 自动喊话 clicked (ticked or not), the 加载内容 button.
    struct Clicks {
        std::function<void(bool ticked)> check1;
        std::function<void()> loadTxt;
    };

    void Attach(const FormControls& form, FormModel& model, Clicks clicks);
    // WM_COMMAND from a control of the form: true when it was one of its controls' notifications.
    bool OnCommand(WPARAM wParam, LPARAM lParam);

private:
    void Show(FormChange what);

    const FormControls* form_ = nullptr;
    FormModel* model_ = nullptr;
    Clicks clicks_;
};

}  // namespace ulmora::win32
