// The timers' deadlines: started, stopped, and fired earliest first.

#include "runtime/core/timer_table.h"

#include <algorithm>

namespace rt::detail {

TimerTable::Id TimerTable::add(std::function<void()> fire)
{
    return add(std::move(fire), ++m_created);
}

TimerTable::Id TimerTable::add(std::function<void()> fire, uint64_t created)
{
    Id id = m_nextId++;
    m_created = std::max(m_created, created);
    m_entries.emplace(id, Entry { created, std::move(fire) });
    return id;
}

void TimerTable::remove(Id id)
{
    auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    if (found->second.active)
        m_queue.erase(keyOf(id, found->second));
    m_entries.erase(found);
}

void TimerTable::start(Id id, int64_t now, int64_t interval)
{
    auto found = m_entries.find(id);
    if (found == m_entries.end() || interval <= 0)
        return;
    Entry& entry = found->second;
    if (entry.active)
        m_queue.erase(keyOf(id, entry));
    entry.active = true;
    entry.interval = interval;
    entry.due = now + interval;
    m_queue.insert(keyOf(id, entry));
}

void TimerTable::stop(Id id)
{
    auto found = m_entries.find(id);
    if (found == m_entries.end() || !found->second.active)
        return;
    m_queue.erase(keyOf(id, found->second));
    found->second.active = false;
}

bool TimerTable::active(Id id) const
{
    auto found = m_entries.find(id);
    return found != m_entries.end() && found->second.active;
}

int64_t TimerTable::next() const
{
    return m_queue.empty() ? kNever : m_queue.begin()->due;
}

bool TimerTable::fireOne(int64_t now)
{
    if (m_queue.empty() || m_queue.begin()->due > now)
        return false;
    // Moved to its next deadline in place: no allocation a tick.
    auto node = m_queue.extract(m_queue.begin());
    Entry& chosen = m_entries.find(node.value().id)->second;
    // The next point of the grid after now.
    chosen.due += chosen.interval * ((now - chosen.due) / chosen.interval + 1);
    node.value().due = chosen.due;
    m_queue.insert(std::move(node));
    // The handler may remove its own timer: it runs from a copy.
    std::function<void()> fire = chosen.fire;
    if (fire)
        fire();
    return true;
}

}
