// The tests' clock: its timers on a table, fired in time order as it is advanced.
#include "runtime/testing/manual_clock.h"

#include <algorithm>

namespace rt::detail {

TimerTable::Id ManualClock::idOf(TimerSlot& slot)
{
    auto found = m_ids.find(&slot);
    if (found == m_ids.end()) {
        // The table keeps its own handler, which outlives the slot when the handler
        // forgets it (its window unloaded).
        found = m_ids.emplace(&slot, m_table.add(slot.fire, slot.order)).first;
    }
    return found->second;
}

void ManualClock::start(TimerSlot& slot, int32_t interval)
{
    slot.active = true;
    slot.interval = interval;
    m_table.start(idOf(slot), m_now, interval);
}

void ManualClock::stop(TimerSlot& slot)
{
    slot.active = false;
    auto found = m_ids.find(&slot);
    if (found != m_ids.end())
        m_table.stop(found->second);
}

void ManualClock::forget(TimerSlot& slot)
{
    slot.active = false;
    auto found = m_ids.find(&slot);
    if (found == m_ids.end())
        return;
    m_table.remove(found->second);
    m_ids.erase(found);
}

void ManualClock::advance(int64_t milliseconds, const std::function<bool()>& halted)
{
    const int64_t target = m_now + milliseconds;
    while (!halted()) {
        const int64_t next = m_table.next();
        if (next > target)
            break;
        m_now = next;
        m_table.fireOne(next);
    }
    m_now = std::max(m_now, target);
}

}
