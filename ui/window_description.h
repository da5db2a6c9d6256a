#pragma once
// The main window as data: every control with its kind, parent, text, place in twips and tab
// index, listed per parent from the top of the stacking order down. The Win32 window is built from
// this table and nothing else.
#include <span>
#include <string_view>

#include "engine/text.h"

namespace ulmora {

enum class ControlKind { Frame, Label, PictureBox, Timer, CommandButton, OptionButton, TextBox, CheckBox, ListBox };

struct ControlDescription {
    std::string_view name;
    ControlKind kind;
    std::string_view parent;  // "" for the window itself
    const char16_t* text;
    int left, top, width, height;  // twips, from the parent's top-left corner
    int tabIndex;                  // -1 for the timer
};

struct WindowDescription {
    std::string_view name;
    const char16_t* caption;
    int clientWidth, clientHeight;  // twips
    std::span<const ControlDescription> controls;
};

inline constexpr int kTwipsPerInch = 1440;

const WindowDescription& SpeakForm();
const ControlDescription* FindControl(std::string_view name);

// A control's rectangle in the window's client area, in twips (frames hold their children).
struct TwipsRect {
    int left, top, width, height;
};
TwipsRect ClientRectTwips(const ControlDescription& control);

// Twips to pixels at the given dots per inch, rounded to nearest.
int TwipsToPixels(int twips, int dpi);

// Label3's face and colour.
inline constexpr const char16_t* kUsageFontFace = u"宋体";
inline constexpr int kUsageFontPoints10 = 105;  // 10.5 pt
inline constexpr int kUsageFontWeight = 700;
inline constexpr int kUsageFontCharset = 134;  // GB2312
inline constexpr unsigned kUsageTextColour = 0xC00000;  // COLORREF: blue 192, green 0, red 0

}  // namespace ulmora
