#pragma once

#include <cstdint>
#include <functional>

namespace rt::detail {

// One timer as a clock sees it. fire goes through the dispatch point.
struct TimerSlot {
    std::function<void()> fire; // set before the first start, and kept
    uint64_t order = 0; // creation order, which breaks ties between due ticks
    bool active = false;
    int32_t interval = 0;
};

// Where timers tick. start() means: the next tick one interval from now, then one
// interval after each tick. A clock stops when told; forget() is the slot's last call.
class Clock {
public:
    virtual ~Clock() = default;
    virtual void start(TimerSlot& slot, int32_t interval) = 0;
    virtual void stop(TimerSlot& slot) = 0;
    virtual void forget(TimerSlot& slot) = 0;
};

}
