#pragma once

// The manual clock of the tests and of the fake back end.

#include "runtime/core/clock.h"
#include "runtime/core/timer_table.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace rt::detail {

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
