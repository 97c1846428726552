#pragma once

// The layer's timers as the timers of a back end's timer table: each slot's timer is one
// of the table's, made at the slot's first start, and the back end's loop fires the
// table's due ticks.

#include "runtime/core/clock.h"
#include "runtime/core/timer_table.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace rt::detail {

class TableClock final : public Clock {
public:
    struct Options {
        TimerTable& table;
        // The back end's time, in the table's units, and how many of them make a millisecond.
        std::function<int64_t()> now;
        int64_t perMillisecond = 1;
        // After each change of a timer, when the earliest deadline may have moved; none
        // where the loop looks at the table itself before it waits.
        std::function<void()> changed;
    };
    explicit TableClock(Options options);
    ~TableClock() override;

    void start(TimerSlot& slot, int32_t interval) override;
    void stop(TimerSlot& slot) override;
    void forget(TimerSlot& slot) override;

private:
    void changed();

    Options m_options;
    std::unordered_map<TimerSlot*, TimerTable::Id> m_ids;
};

}
