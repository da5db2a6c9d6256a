#pragma once
// While the session's desktop is locked or the session is disconnected (a remote session closed,
// another user switched in), no program's keys reach any window: what the foreground deliveries
// typed would go nowhere, and be counted as sent. So those deliveries hold their line as they do
// while the person types (Waiting: not typed, not counted, kept in its place) until the session is
// back. 后台发送 posts messages to the target's box, which needs no desktop: it goes on.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/delivery_choice.h"
#include "engine/line_port.h"

namespace ulmora {

// The notice beside 自动喊话 and the icon's tip while lines are held for the session.
inline constexpr char16_t kSessionAwayNotice[] = u"电脑已锁定，暂停喊话；解锁后继续。";

// What the system said of the session.
enum class SessionChange : std::uint8_t { Lock, Unlock, Disconnect, Connect };

// Whether the session can take keys. The lock and the connection are told apart: a session
// connected again may still show its lock screen, and only its unlock lets keys through.
class SessionState {
public:
    // True when Away() changed.
    bool Apply(SessionChange change);
    bool Away() const { return locked_ || disconnected_; }

private:
    bool locked_ = false;
    bool disconnected_ = false;
};

// The tick's sending with the session's hold in front of it: while the session is away and the
// delivery in force brings the target to the front, SendLine holds the line (Waiting) without
// asking the sending; everything else goes straight through.
class SessionHold final : public LineDelivery {
public:
    // `inner` is the window's sending; `delivery` the delivery chosen now.
    SessionHold(LineDelivery& inner, std::function<Delivery()> delivery)
        : inner_(inner), delivery_(std::move(delivery)) {}

    SessionState& Session() { return session_; }
    const SessionState& Session() const { return session_; }
    // Lines of this delivery wait for the session now.
    bool Holding() const {
        return session_.Away() && (delivery_ ? delivery_() : kDefaultDelivery) != Delivery::Background;
    }

    bool TargetExists(const LineTarget& target) override { return inner_.TargetExists(target); }
    std::vector<WindowId> WindowsTitled(const LineTarget& target) override { return inner_.WindowsTitled(target); }
    LineOutcome SendLine(const LineTarget& target, const Text& keys) override;
    bool LineStillGoing() override { return inner_.LineStillGoing(); }

private:
    LineDelivery& inner_;
    std::function<Delivery()> delivery_;
    SessionState session_;
};

}  // namespace ulmora
