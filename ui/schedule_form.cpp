#include "ui/schedule_form.h"

#include "engine/typed_text.h"

namespace ulmora {
namespace {

std::optional<int> ReadTypedTime(TextView text) {
    Text narrow;
    for (char16_t c : TrimTypedSpaces(text)) narrow += c == u'：' ? u':' : NarrowFullWidth(c);
    return ParseClockTime(narrow);
}

}  // namespace

ScheduleFields ScheduleFieldsOf(const ShoutSchedule& schedule, const ScheduleFields& kept) {
    ScheduleFields fields = kept;
    fields.startTicked = schedule.StartAt.has_value();
    if (schedule.StartAt) fields.start = ClockTimeText(*schedule.StartAt);
    fields.stopTicked = schedule.StopAt.has_value();
    if (schedule.StopAt) fields.stop = ClockTimeText(*schedule.StopAt);
    fields.daily = schedule.Daily;
    return fields;
}

ScheduleEntry ReadScheduleFields(const ScheduleFields& fields) {
    ShoutSchedule schedule;
    schedule.Daily = fields.daily;
    if (fields.startTicked) {
        schedule.StartAt = ReadTypedTime(fields.start);
        if (!schedule.StartAt) return {std::nullopt, ScheduleField::Start};
    }
    if (fields.stopTicked) {
        schedule.StopAt = ReadTypedTime(fields.stop);
        if (!schedule.StopAt) return {std::nullopt, ScheduleField::Stop};
    }
    return {schedule, ScheduleField::Start};
}

Text WaitingNotice(int startSecond) { return u"将在 " + ClockTimeText(startSecond) + u" 开始喊话。"; }

Text NextStartNotice(std::int64_t nextStart, std::int64_t now) {
    return (DayOf(nextStart) == DayOf(now) ? u"今天 " : u"明天 ") + ClockTimeText(SecondOfDay(nextStart)) + u" 再开始喊话。";
}

}  // namespace ulmora
