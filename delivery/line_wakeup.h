#pragma once
// The one timer of the line machine, shared by its parts (the typing of a line, the waits before
// one, the posting of a 后台发送 line): each asks to be woken by a time, the machine wakes them all
// at the earliest time asked for, and each looks at what of its own is due then and asks again for
// what is not.
#include <chrono>

namespace ulmora {

class LineWakeup {
public:
    virtual ~LineWakeup() = default;
    // The parts are woken no later than `after` from now. False when no timer could be set.
    virtual bool WakeAfter(std::chrono::microseconds after) = 0;
};

}  // namespace ulmora
