#include "ui/send_record.h"

#include <utility>

#include "app/elevation.h"
#include "app/window_setup.h"
#include "content/content_encoding.h"
#include "ui/schedule_form.h"
#include "ui/stop_notice.h"

namespace ulmora {
namespace {

void TwoDigits(Text& out, unsigned n) {
    out += static_cast<char16_t>(u'0' + n / 10 % 10);
    out += static_cast<char16_t>(u'0' + n % 10);
}

Text ResultText(const RecordRow& row) {
    switch (row.result) {
        case RecordResult::Sent:
            return u"已发送";
        case RecordResult::NotInFront:
            return u"没有发送：目标窗口没有调到前面";
        case RecordResult::NotStarted:
            return u"没有发送：剪贴板被其他程序占用";
        case RecordResult::NotFinished:
            return u"没有发送：这一行没有打完";
        case RecordResult::NotTaken:
            return u"没有计入：目标窗口没有及时收下整行";
        case RecordResult::WaitTyping:
            return u"等待：有人在打字";
        case RecordResult::WaitLocked:
            return u"等待：电脑已锁定";
        case RecordResult::Stopped:
            return u"已停止：" + row.notice;
    }
    return {};
}

RecordResult NotSentResult(LineOutcome why) {
    if (why == LineOutcome::NotStarted) return RecordResult::NotStarted;
    if (why == LineOutcome::Cut) return RecordResult::NotFinished;
    if (why == LineOutcome::NotTaken) return RecordResult::NotTaken;
    return RecordResult::NotInFront;
}

// A CSV field: quoted when it holds a comma, a quote or a line end, its quotes doubled.
void AppendField(std::string& out, const Text& field) {
    const std::string bytes = EncodeUtf8(field);
    if (bytes.find_first_of(",\"\r\n") == std::string::npos) {
        out += bytes;
        return;
    }
    out += '"';
    for (const char c : bytes) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

Text TimeText(const LocalTime& time) {
    Text text = NumberText(time.year);
    text += u'-';
    TwoDigits(text, time.month);
    text += u'-';
    TwoDigits(text, time.day);
    text += u' ';
    TwoDigits(text, time.hour);
    text += u':';
    TwoDigits(text, time.minute);
    text += u':';
    TwoDigits(text, time.second);
    return text;
}

Text ColumnHeading(RecordColumn column) {
    switch (column) {
        case RecordColumn::Time:
            return u"时间";
        case RecordColumn::Target:
            return u"目标窗口";
        case RecordColumn::Content:
            return u"内容";
        case RecordColumn::Result:
            return u"结果";
    }
    return {};
}

Text CellText(const RecordRow& row, RecordColumn column) {
    switch (column) {
        case RecordColumn::Time:
            return TimeText(row.time);
        case RecordColumn::Target:
            return row.target;
        case RecordColumn::Content:
            if (!row.part) return row.content;
            return row.content + u"（第 " + NumberText(row.part->number) + u"/" + NumberText(row.part->count) + u" 条）";
        case RecordColumn::Result:
            return ResultText(row);
    }
    return {};
}

Text RecordWindowTitle(const std::optional<Text>& schemePath) {
    Text name = schemePath ? FileNameOf(*schemePath) : Text();
    constexpr TextView kEnding = u".ulmora";
    if (name.size() > kEnding.size()) {
        Text ending = name.substr(name.size() - kEnding.size());
        for (char16_t& c : ending) c = AsciiLower(c);
        if (ending == kEnding) name.resize(name.size() - kEnding.size());
    }
    return u"发送记录 - " + (name.empty() ? Text(kProgramTitle) : name);
}

void SendRecord::Add(RecordRow row) {
    if (rows_.size() >= kRecordRows) rows_.pop_front();
    rows_.push_back(std::move(row));
    ++added_;
}

Text SendRecord::LineText(const RecordContext& context, int line) const {
    if (typing_ && typing_->first == line) return typing_->second;
    if (!context.state || line < 1 || line > context.state->LineCount) return {};
    return context.state->Line(line);
}

Text SendRecord::TargetOf(const RecordContext& context, std::optional<WindowId> window) const {
    if (window && context.titleOf)
        if (std::optional<Text> title = context.titleOf(*window)) return *title;
    return context.target;
}

void SendRecord::Apply(const TickOutcome& outcome, const RecordContext& context) {
    const std::uint64_t before = added_;
    const auto lineRow = [&](int line, std::optional<WindowId> window, const MessagePart& part, RecordResult result) {
        Add({context.now, result, part.count > 1 ? std::optional<MessagePart>(part) : std::nullopt,
             TargetOf(context, window), LineText(context, line), {}});
        waiting_.reset();
        if (typing_ && typing_->first == line) typing_.reset();
    };
    // The last message of a line in several comes with the line's `sent`: one row for it.
    if (outcome.message) {
        lineRow(outcome.message->line, outcome.message->window, outcome.message->part, RecordResult::Sent);
    } else if (outcome.sent) {
        lineRow(outcome.sent->line, outcome.sent->window, {}, RecordResult::Sent);
    }
    if (outcome.notSent)
        lineRow(outcome.notSent->line, outcome.notSent->window, outcome.notSent->part, NotSentResult(outcome.notSent->why));
    if (outcome.held) {
        if (outcome.held->why == HoldReason::BeingTyped) {
            typing_.emplace(outcome.held->line, LineText(context, outcome.held->line));
        } else {
            // Only the waits a person can do something about are rows: a line waiting for the
            // keyboard (forMs known) or for the session. The short waits of the sending itself
            // (the window coming forward, the clipboard, another Ulmora's turn) end on their own.
            std::optional<RecordResult> wait;
            if (context.sessionAway) {
                wait = RecordResult::WaitLocked;
            } else if (outcome.held->forMs) {
                wait = RecordResult::WaitTyping;
            }
            if (wait && wait != waiting_) {
                Add({context.now, *wait, std::nullopt, context.target, LineText(context, outcome.held->line), {}});
                waiting_ = wait;
            }
        }
    }
    if (outcome.stopped && runOpen_) EndRun(context.now, context.target, StopNoticeOf(*outcome.stopped));
    if (added_ != before && changed_) changed_();
}

void SendRecord::EndRun(const LocalTime& now, const Text& target, const Text& notice) {
    // A line still being typed is dropped by the stop: part of it may have gone, without its Enter.
    if (typing_) Add({now, RecordResult::NotFinished, std::nullopt, target, typing_->second, {}});
    Add({now, RecordResult::Stopped, std::nullopt, target, {}, notice});
    runOpen_ = false;
    waiting_.reset();
    typing_.reset();
}

void SendRecord::Clear() {
    rows_.clear();
    if (changed_) changed_();
}

void SendRecord::RunStarted() {
    runOpen_ = true;
    waiting_.reset();
    typing_.reset();
}

void SendRecord::Stopped(const LocalTime& now, const Text& target, const Text& notice) {
    if (!runOpen_) return;
    EndRun(now, target, notice);
    if (changed_) changed_();
}

std::string RecordCsv(const SendRecord& record) {
    std::string out = "\xEF\xBB\xBF";
    for (int c = 0; c < kRecordColumns; ++c) {
        if (c > 0) out += ',';
        AppendField(out, ColumnHeading(static_cast<RecordColumn>(c)));
    }
    out += "\r\n";
    for (std::size_t i = 0; i < record.Size(); ++i) {
        for (int c = 0; c < kRecordColumns; ++c) {
            if (c > 0) out += ',';
            AppendField(out, CellText(record.Row(i), static_cast<RecordColumn>(c)));
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace ulmora
