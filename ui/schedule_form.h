#pragma once
// The 定时 dialog's fields, filled and read without Win32, and what the window says of a schedule:
// "在 [21:30] 开始", "在 [ ] 停止", "每天". A box that is not ticked keeps the text typed beside it
// for as long as the window lives, but is no time of the schedule.
#include <cstddef>
#include <optional>

#include "engine/schedule.h"
#include "engine/text.h"

namespace ulmora {

inline constexpr char16_t kBadClockTime[] = u"请输入 0:00 到 23:59:59 之间的时间，例如 21:30。";
inline constexpr char16_t kStopTimeNotice[] = u"已到定时停止的时间，自动喊话已停止。";

struct ScheduleFields {
    bool startTicked = false;
    Text start;
    bool stopTicked = false;
    Text stop;
    bool daily = false;

    friend bool operator==(const ScheduleFields&, const ScheduleFields&) = default;
};

// The fields showing this schedule: a time in force ticked, with its text; a box without one
// unticked, with the text it had when the dialog closed last (`kept`).
ScheduleFields ScheduleFieldsOf(const ShoutSchedule& schedule, const ScheduleFields& kept);

enum class ScheduleField : std::uint8_t { Start, Stop };

struct ScheduleEntry {
    std::optional<ShoutSchedule> schedule;  // set when every ticked box holds a time
    ScheduleField badField = ScheduleField::Start;  // otherwise the first box that does not
};

// The schedule the fields hold. A ticked box must hold a time (spaces around it and full-width
// digits and colons are taken as typed by a Chinese input method); an unticked one is not read.
ScheduleEntry ReadScheduleFields(const ScheduleFields& fields);

// "将在 21:30:00 开始喊话。": the notice, the icon's tip and the tip of 自动喊话 while the run waits.
Text WaitingNotice(int startSecond);
// "明天 21:30:00 再开始喊话。" after a stop of 每天, or "今天 …" when the next start comes later the
// same day (a window over midnight).
Text NextStartNotice(std::int64_t nextStart, std::int64_t now);

}  // namespace ulmora
