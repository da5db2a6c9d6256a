#pragma once
// The main window's own handlers: the reset at load, starting and stopping the sending from the
// check box, and the notice for the single-line mode.
#include <cstdint>
#include <optional>

#include "engine/shout_state.h"

namespace ulmora {

// The longest interval a Win32 timer takes, in milliseconds.
inline constexpr std::int64_t kMaxTimerInterval = 2147483647;

class ControllerPlatform {
public:
    virtual ~ControllerPlatform() = default;
    virtual int Check1Value() = 0;  // 0 unticked, 1 ticked
    // Sets the box without raising its click.
    virtual void SetCheck1Value(int value) = 0;
    virtual Text Text1() = 0;
    virtual void SetTimer1Enabled(bool enabled) = 0;
    virtual void SetTimer1Interval(std::int64_t milliseconds) = 0;
    // Modal to the main window, OK only.
    virtual void ShowMessage(const Text& text, unsigned style, const Text& title) = 0;
    // The box was ticked and the sending starts: the run settings are read now, like the interval.
    virtual void RunStarting() = 0;
};

inline constexpr unsigned kIconExclamation = 48;
inline constexpr unsigned kIconInformation = 64;

struct IntervalReading {
    std::optional<std::int64_t> milliseconds;  // set when the text is a usable interval
    Text problem;                              // otherwise: what to tell the user
};

// Seconds as typed in Text1, times 1000, rounded to the nearest integer with halves to even.
// Surrounding spaces (also the ideographic space) and full-width digits, signs and point are
// accepted; anything else that is not a plain decimal number is refused with a message.
IntervalReading ReadInterval(const Text& secondsText);

void Form_Load(ShoutState& state);
void Check1_Click(const ShoutState& state, ControllerPlatform& platform);
void Option3_Click(ControllerPlatform& platform);

}  // namespace ulmora
