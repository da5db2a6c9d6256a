#include "app/tray_icon.h"

#include "delivery/session_hold.h"

namespace ulmora {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

}  // namespace

Text TrayTipText(const TrayStatus& status) {
    Text tip = status.sending            ? u"Ulmora：正在喊话，已发送 " + NumberText(status.linesSent) + u" 行"
               : !status.waiting.empty() ? u"Ulmora：" + status.waiting
                                         : Text(u"Ulmora：已停止");
    tip += u"\n";
    if (status.sending && status.sessionAway) tip += Text(kSessionAwayNotice) + u"\n";
    tip += status.targetLine;
    if (tip.size() <= kTrayTipUnits) return tip;
    std::size_t keep = kTrayTipUnits - 1;  // room for the ellipsis
    if (IsHighSurrogate(tip[keep - 1])) --keep;
    tip.resize(keep);
    return tip + u"…";
}

std::vector<TrayMenuItem> TrayMenuItems(bool check1Ticked, bool windowTakesInput) {
    return {
        {TrayCommand::StartStop, check1Ticked ? u"停止喊话" : u"开始喊话", windowTakesInput, false, false},
        {TrayCommand::SendLineNow, u"现在发送一行", windowTakesInput, false, false},
        {TrayCommand::ShowWindow, u"显示窗口", true, false, true},
        {TrayCommand::ShowRecord, u"发送记录", true, false, false},  // a window of its own, never blocked
        {TrayCommand::Exit, u"退出", windowTakesInput, true, false},
    };
}

bool BalloonOnIcon(const WindowSight& sight, bool iconShown) { return iconShown && (sight.hidden || sight.minimized); }

bool HidesWhenMinimized(bool minimizeToTray, bool iconShown) { return minimizeToTray && iconShown; }

bool LoadMinimizeToTray(SettingsStore& store) { return store.ReadNumber(kMinimizeToTrayKey).value_or(0) == 1; }

bool SaveMinimizeToTray(bool on, SettingsStore& store) { return store.WriteNumber(kMinimizeToTrayKey, on ? 1 : 0); }

void TrayIcon::Show(const TrayStatus& status) {
    wanted_ = true;
    status_ = status;
    shown_ = platform_.Add(status.sending, TrayTipText(status));
}

void TrayIcon::Update(const TrayStatus& status) {
    if (!wanted_) return;
    const Text tip = TrayTipText(status);
    const bool same = shown_ && status.sending == status_.sending && tip == TrayTipText(status_);
    status_ = status;
    if (same) return;
    // An icon the shell did not take at first is tried again with the next change.
    shown_ = (shown_ && platform_.Modify(status.sending, tip)) || platform_.Add(status.sending, tip);
}

void TrayIcon::AreaRecreated() {
    if (wanted_) shown_ = platform_.Add(status_.sending, TrayTipText(status_));
}

void TrayIcon::AutomaticStop(const Text& notice, const WindowSight& sight) {
    if (BalloonOnIcon(sight, shown_)) platform_.Balloon(notice);
}

void TrayIcon::Remove() {
    if (shown_) platform_.Remove();
    wanted_ = false;
    shown_ = false;
}

}  // namespace ulmora
