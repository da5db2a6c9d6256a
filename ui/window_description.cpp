/*
 * Keeps the main window's layout in one constant table and answers questions about it. FindControl
 * finds a row by name, and ClientRectTwips uses it to climb from a control through its parents.
 * Parents are linked by name, so a renamed frame must be renamed in its children's rows too, or
 * they keep their frame-relative offsets.
 */
#include "ui/window_description.h"

#include <array>

namespace ulmora {
namespace {

constexpr const char16_t* kUsageText =
    u"  使用介绍：首先先打开目标程序->点击界面上的放大镜->移动到目标窗口上->选择加载内容->设置间隔时间(秒)->选择希望的模式->勾选自动喊话。";

using K = ControlKind;
// The size is fixed: a row too many fails to compile, one too few leaves an entry with an empty
// name and null text.
constexpr std::array<ControlDescription, 16> kControls{{
    {"Frame3", K::Frame, "", u"", 45, 3885, 5235, 1005, 13},
    {"Label3", K::Label, "Frame3", kUsageText, 75, 195, 5055, 690, 14},
    {"Picture2", K::PictureBox, "", u"", 7635, 7200, 855, 855, 12},
    {"Picture1", K::PictureBox, "", u"", 210, 2985, 855, 855, 11},
    {"Timer1", K::Timer, "", u"", 0, 0, 0, 0, -1},
    {"Frame2", K::Frame, "", u"设置", 60, 2760, 5205, 1125, 2},
    {"LoadTxt", K::CommandButton, "Frame2", u"加载内容", 1185, 225, 1245, 360, 10},
    {"Option3", K::OptionButton, "Frame2", u"单句模式", 3900, 705, 1125, 315, 7},
    {"Option2", K::OptionButton, "Frame2", u"随机模式", 2685, 690, 1080, 330, 6},
    {"Option1", K::OptionButton, "Frame2", u"顺序模式", 1290, 780, 1200, 210, 5},
    {"Text1", K::TextBox, "Frame2", u"5", 3000, 255, 465, 300, 4},
    {"Check1", K::CheckBox, "Frame2", u"自动喊话", 4035, 270, 1065, 225, 3},
    {"Label2", K::Label, "Frame2", u"秒", 3585, 300, 285, 225, 9},
    {"Label1", K::Label, "Frame2", u"间隔", 2535, 300, 420, 240, 8},
    {"Frame1", K::Frame, "", u"喊话内容", 75, 105, 5205, 2625, 0},
    {"List1", K::ListBox, "Frame1", u"", 120, 225, 4950, 2220, 1},
}};

constexpr WindowDescription kSpeakForm{"Speak_Form", u"Ulmora beta v1.0", 5385, 4950, kControls};

}  // namespace

const WindowDescription& SpeakForm() { return kSpeakForm; }

// Exact, case-sensitive match; null when no row has the name. The pointer stays valid for the
// whole program.
const ControlDescription* FindControl(std::string_view name) {
    for (const ControlDescription& control : kSpeakForm.controls)
        if (control.name == name) return &control;
    return nullptr;
}

// Adds up the offsets of the parents: Label3 at 75, 195 in Frame3 at 45, 3885 gives 120, 4080. A
// cycle of parents would recurse without end.
TwipsRect ClientRectTwips(const ControlDescription& control) {
    TwipsRect rect{control.left, control.top, control.width, control.height};
    if (!control.parent.empty()) {
        const ControlDescription* parent = FindControl(control.parent);
        if (parent) {
            const TwipsRect outer = ClientRectTwips(*parent);
            rect.left += outer.left;
            rect.top += outer.top;
        }
    }
    return rect;
}

int TwipsToPixels(int twips, int dpi) {
    // Widened before multiplying so that large values cannot overflow int.
    const long long scaled = static_cast<long long>(twips) * dpi;
    // Half the divisor is added away from zero because division truncates: 225 twips at 120 dpi is
    // 18.75, giving 19, and -225 gives -19.
    return static_cast<int>((scaled + (scaled >= 0 ? kTwipsPerInch / 2 : -kTwipsPerInch / 2)) / kTwipsPerInch);
}

}  // namespace ulmora
