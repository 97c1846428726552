// The layer's timers on a back end's timer table.

#include "runtime/core/table_clock.h"

namespace rt::detail {

TableClock::TableClock(Options options)
    : m_options(std::move(options))
{
}

TableClock::~TableClock()
{
    for (auto& [slot, id] : m_ids)
        m_options.table.remove(id);
    changed();
}

void TableClock::start(TimerSlot& slot, int32_t interval)
{
    auto found = m_ids.find(&slot);
    if (found == m_ids.end()) {
        // The table keeps its own handler, which outlives the slot when the handler
        // forgets it (its window unloaded).
        found = m_ids.emplace(&slot, m_options.table.add(slot.fire, slot.order)).first;
    }
    slot.active = true;
    slot.interval = interval;
    m_options.table.start(found->second, m_options.now(), int64_t(interval) * m_options.perMillisecond);
    changed();
}

void TableClock::stop(TimerSlot& slot)
{
    slot.active = false;
    auto found = m_ids.find(&slot);
    if (found == m_ids.end())
        return;
    m_options.table.stop(found->second);
    changed();
}

void TableClock::forget(TimerSlot& slot)
{
    slot.active = false;
    auto found = m_ids.find(&slot);
    if (found == m_ids.end())
        return;
    m_options.table.remove(found->second);
    m_ids.erase(found);
    changed();
}

void TableClock::changed()
{
    if (m_options.changed)
        m_options.changed();
}

}
