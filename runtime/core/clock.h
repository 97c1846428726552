#pragma once

#include "runtime/core/timer_table.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace rt::detail {

// One timer as a clock sees it. fire goes through the dispatch point.
struct TimerSlot {
    std::function<void()> fire;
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

// A clock that moves only when told; advancing fires every due tick in time order,
// one at a time, ties in the slots' creation order: the Windows clock's timer table,
// read at the time of each tick.
class ManualClock final : public Clock {
public:
    void start(TimerSlot& slot, int32_t interval) override;
    void stop(TimerSlot& slot) override;
    void forget(TimerSlot& slot) override;

    int64_t now() const { return m_now; }
    // Stops early when halted() says so (the program has ended).
    void advance(int64_t milliseconds, const std::function<bool()>& halted);

private:
    TimerTable::Id idOf(TimerSlot& slot);

    int64_t m_now = 0;
    TimerTable m_table;
    std::unordered_map<TimerSlot*, TimerTable::Id> m_ids;
};

}
