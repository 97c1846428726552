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

TimerTable::Entry* TimerTable::find(Id id)
{
    auto found = m_entries.find(id);
    return found == m_entries.end() || found->second.removed ? nullptr : &found->second;
}

const TimerTable::Entry* TimerTable::find(Id id) const
{
    auto found = m_entries.find(id);
    return found == m_entries.end() || found->second.removed ? nullptr : &found->second;
}

void TimerTable::remove(Id id)
{
    Entry* entry = find(id);
    if (!entry)
        return;
    if (entry->active)
        m_queue.erase(keyOf(id, *entry));
    entry->active = false;
    // A handler that removes its own timer goes on running from the entry.
    if (entry->firing > 0)
        entry->removed = true;
    else
        m_entries.erase(id);
}

void TimerTable::start(Id id, int64_t now, int64_t interval)
{
    Entry* entry = find(id);
    if (!entry || interval <= 0)
        return;
    if (entry->active)
        m_queue.erase(keyOf(id, *entry));
    entry->active = true;
    entry->interval = interval;
    entry->due = now + interval;
    m_queue.insert(keyOf(id, *entry));
}

void TimerTable::stop(Id id)
{
    Entry* entry = find(id);
    if (!entry || !entry->active)
        return;
    m_queue.erase(keyOf(id, *entry));
    entry->active = false;
}

bool TimerTable::active(Id id) const
{
    const Entry* entry = find(id);
    return entry && entry->active;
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
    const Id id = node.value().id;
    Entry& chosen = m_entries.find(id)->second;
    // The next point of the grid after now.
    chosen.due += chosen.interval * ((now - chosen.due) / chosen.interval + 1);
    node.value().due = chosen.due;
    m_queue.insert(std::move(node));
    if (!chosen.fire)
        return true;
    // Run in place, not from a copy: the entry outlives the handler even when the
    // handler removes it, and an exception out of it leaves the table whole.
    struct Firing {
        TimerTable& table;
        Id id;
        Entry& entry;
        ~Firing()
        {
            if (--entry.firing == 0 && entry.removed)
                table.m_entries.erase(id);
        }
    } firing { *this, id, chosen };
    ++chosen.firing;
    chosen.fire();
    return true;
}

}
