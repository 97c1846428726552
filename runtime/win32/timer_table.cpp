/*
 * Keeps timers in one list, with every time passed in by the caller; no clock is read here. start
 * sets when a timer is due, next gives the earliest due time to wait for, and fireOne runs at most
 * one handler, so a caller catching up on several overdue timers repeats it until it returns
 * false.
 */
#include "timer_table.h"

#include <algorithm>

namespace rt::win32 {

TimerTable::Id TimerTable::add(std::function<void()> fire)
{
    Id id = m_nextId++;
    m_entries.push_back({ id, std::move(fire) });
    return id;
}

void TimerTable::remove(Id id)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it != m_entries.end())
        m_entries.erase(it);
}

// A zero or negative interval changes nothing, so a running timer keeps its old schedule; fireOne
// divides by the interval.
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

// Earliest due first, ties in list order. Ticks missed meanwhile collapse into one: due 100,
// interval 50, now 230 gives 100 + 50 * (2 + 1) = 250. The due time moves before the handler runs,
// so a start or stop made by the handler stands.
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
