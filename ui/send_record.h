#pragma once
// 发送记录: what the sending did, row by row, for as long as the window lives. One row for every
// line that went out or did not, one when a wait begins, one for each stop; the last kRecordRows are
// kept. Nothing is written anywhere unless the person saves the record (RecordCsv).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "engine/shout_state.h"
#include "engine/shout_tick.h"
#include "engine/text.h"

namespace ulmora {

inline constexpr std::size_t kRecordRows = 10000;

// A moment on the local clock, to the second.
struct LocalTime {
    std::uint16_t year = 0;
    std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
// "2027-01-04 21:30:15".
Text TimeText(const LocalTime& time);

enum class RecordResult : std::uint8_t {
    Sent,         // 已发送
    NotInFront,   // 没有发送：目标窗口没有调到前面
    NotStarted,   // 没有发送：剪贴板被其他程序占用
    NotFinished,  // 没有发送：这一行没有打完 (part of it was typed, without its Enter)
    NotTaken,     // 没有计入：目标窗口没有及时收下整行 (all of it typed, not all read in time)
    WaitTyping,   // 等待：有人在打字
    WaitLocked,   // 等待：电脑已锁定
    Stopped,      // 已停止： and the stop's notice
};

struct RecordRow {
    LocalTime time;
    RecordResult result = RecordResult::Sent;
    std::optional<MessagePart> part;  // one message of a line that goes out as several
    Text target;   // the title of the window
    Text content;  // the line as written in the list; empty for a stop
    Text notice;   // Stopped: what the stop said
};

enum class RecordColumn : std::uint8_t { Time, Target, Content, Result };
inline constexpr int kRecordColumns = 4;
// The column headings: 时间, 目标窗口, 内容, 结果.
Text ColumnHeading(RecordColumn column);
// A row's text in a column, as the list shows it and the CSV file holds it: 内容 with "（第 2/3 条）"
// after a message of a cut line, 结果 in words.
Text CellText(const RecordRow& row, RecordColumn column);

// The record window's title: "发送记录 - " and the name of the window's 方案 (its file name without
// .ulmora), or "发送记录 - Ulmora".
Text RecordWindowTitle(const std::optional<Text>& schemePath);

inline constexpr char16_t kManualStop[] = u"手动停止";

// What the window knows of an outcome besides the outcome itself.
struct RecordContext {
    LocalTime now;
    const ShoutState* state = nullptr;  // the lines, to name a line by its number
    Text target;                        // the title the tick sends to
    // The title of a window that the outcome names (one window of a round); nothing to take target.
    std::function<std::optional<Text>(WindowId)> titleOf;
    // Lines wait because the session cannot take keys (the screen is locked, the session is away).
    bool sessionAway = false;
};

class SendRecord {
public:
    // What the tick (or a step of it) did. A line still being typed is named when it ends; a line
    // in several messages has a row for each message.
    void Apply(const TickOutcome& outcome, const RecordContext& context);
    // The box was ticked and a run began.
    void RunStarted();
    // The run of the box ended other than by a tick's outcome: by hand (kManualStop) or with a
    // notice of the window's own. Nothing when no run is open (a tick's stop has ended it already).
    void Stopped(const LocalTime& now, const Text& target, const Text& notice);

    std::size_t Size() const { return rows_.size(); }
    const RecordRow& Row(std::size_t index) const { return rows_[index]; }
    // Every row ever added, the dropped and cleared ones included: a view that remembers this
    // number knows how many rows came since.
    std::uint64_t Added() const { return added_; }
    void Clear();
    // Called after each change (rows added or dropped, or the record cleared).
    void OnChange(std::function<void()> changed) { changed_ = std::move(changed); }

private:
    void Add(RecordRow row);
    void EndRun(const LocalTime& now, const Text& target, const Text& notice);
    Text LineText(const RecordContext& context, int line) const;
    Text TargetOf(const RecordContext& context, std::optional<WindowId> window) const;

    std::deque<RecordRow> rows_;
    std::uint64_t added_ = 0;
    bool runOpen_ = false;
    // The wait whose row is there, until the line goes or does not.
    std::optional<RecordResult> waiting_;
    // The line being typed in pieces, as it was when it started: its end is told later, perhaps
    // after the list was edited.
    std::optional<std::pair<int, Text>> typing_;
    std::function<void()> changed_;
};

// The record as a CSV file: UTF-8 with a byte-order mark (so that Excel reads it as UTF-8), the
// header 时间,目标窗口,内容,结果, CR LF after each row; a field with a comma, a quote or a line end
// is quoted, its quotes doubled.
std::string RecordCsv(const SendRecord& record);

}  // namespace ulmora
