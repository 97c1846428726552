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
    auto after = std::upper_bound(m_entries.begin(), m_entries.end(), created,
        [](uint64_t value, const Entry& entry) { return value < entry.created; });
    m_entries.insert(after, { id, created, std::move(fire) });
    return id;
}

void TimerTable::remove(Id id)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it != m_entries.end())
        m_entries.erase(it);
}

void TimerTable::start(Id id, int64_t now, int64_t interval)
{
    Entry* entry = find(id);
    if (!entry || interval <= 0)
        return;
    entry->active = true;
    entry->interval = interval;
    entry->due = now + interval;
}

void TimerTable::stop(Id id)
{
    if (Entry* entry = find(id))
        entry->active = false;
}

bool TimerTable::active(Id id) const
{
    const Entry* entry = find(id);
    return entry && entry->active;
}

int64_t TimerTable::next() const
{
    int64_t next = kNever;
    for (const Entry& entry : m_entries)
        if (entry.active && entry.due < next)
            next = entry.due;
    return next;
}

bool TimerTable::fireOne(int64_t now)
{
    Entry* chosen = nullptr;
    for (Entry& entry : m_entries)
        if (entry.active && entry.due <= now && (!chosen || entry.due < chosen->due))
            chosen = &entry;
    if (!chosen)
        return false;
    // The next point of the grid after now.
    chosen->due += chosen->interval * ((now - chosen->due) / chosen->interval + 1);
    // The handler may remove its own timer: it runs from a copy.
    std::function<void()> fire = chosen->fire;
    if (fire)
        fire();
    return true;
}

TimerTable::Entry* TimerTable::find(Id id)
{
    for (Entry& entry : m_entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const TimerTable::Entry* TimerTable::find(Id id) const
{
    for (const Entry& entry : m_entries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

}
