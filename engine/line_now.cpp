#include "engine/line_now.h"

namespace ulmora {

bool LineNowOver(ShoutRun& run, LineDelivery& lines) { return !run.Round() && !lines.LineStillGoing(); }

LineNow SendLineNow(ShoutState& state, const ScanWindow& target, ShoutMode mode, ShoutRun& run,
                    const RunSettings& settings, const TickPorts& ports) {
    LineNow now;
    if (state.LineCount < 1) {
        now.refused = LineNowRefusal::NoLines;
        return now;
    }
    if (!target.TargetTitle || target.TargetTitle->empty()) {
        now.refused = LineNowRefusal::NoTarget;
        return now;
    }
    if (!LineNowOver(run, ports.lines)) {
        now.refused = LineNowRefusal::LineOnItsWay;
        return now;
    }
    if (!run.Running()) {
        RunSettings own = settings;
        own.StopAfterLines = 0;
        own.StopAfterMinutes = 0;
        run.Start(own);
        now.ownRun = true;
    }
    if (mode == ShoutMode::Sequential && state.SendPosition >= state.LineCount) state.SendPosition = 0;
    now.outcome = Timer1_Timer(state, target, mode, run, ports);
    if (now.ownRun && run.Running() && LineNowOver(run, ports.lines)) run.Stop();
    return now;
}

}  // namespace ulmora
