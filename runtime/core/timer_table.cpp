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
    m_created = std::max(m_created, created);
    uint32_t slot;
    if (m_free.empty()) {
        slot = uint32_t(m_entries.size());
        m_entries.emplace_back();
        m_handlers.emplace_back();
    } else {
        slot = m_free.back();
        m_free.pop_back();
    }
    Entry& entry = m_entries[slot];
    entry.created = created;
    entry.added = ++m_added;
    entry.live = true;
    m_handlers[slot] = std::move(fire);
    return Id(entry.generation) << 32 | slot;
}

uint32_t TimerTable::slotOf(Id id) const
{
    const auto slot = uint32_t(id);
    if (slot >= m_entries.size())
        return kStopped;
    const Entry& entry = m_entries[slot];
    return entry.live && entry.generation == uint32_t(id >> 32) ? slot : kStopped;
}

void TimerTable::release(uint32_t slot)
{
    Entry& entry = m_entries[slot];
    ++entry.generation;
    m_free.push_back(slot);
    // Last: the handler's captures may own what removes other timers.
    std::function<void()> gone = std::move(m_handlers[slot]);
    m_handlers[slot] = nullptr;
}

void TimerTable::remove(Id id)
{
    const uint32_t slot = slotOf(id);
    if (slot == kStopped)
        return;
    dequeue(slot);
    Entry& entry = m_entries[slot];
    entry.live = false;
    // A handler that removes its own timer goes on running from its slot.
    if (entry.firing == 0)
        release(slot);
}

void TimerTable::start(Id id, int64_t now, int64_t interval)
{
    const uint32_t slot = slotOf(id);
    if (slot == kStopped || interval <= 0)
        return;
    dequeue(slot);
    m_entries[slot].interval = interval;
    enqueue(slot, now + interval);
}

void TimerTable::stop(Id id)
{
    const uint32_t slot = slotOf(id);
    if (slot != kStopped)
        dequeue(slot);
}

bool TimerTable::active(Id id) const
{
    const uint32_t slot = slotOf(id);
    return slot != kStopped && m_entries[slot].queued != kStopped;
}

int64_t TimerTable::latestBy(int64_t limit) const
{
    return next() > limit ? kNever : latestBelow(0, limit, next());
}

int64_t TimerTable::latestBelow(size_t at, int64_t limit, int64_t latest) const
{
    // A node's children are due no earlier than it: the search stops at the first past
    // the limit, and goes as deep as the heap (its size's logarithm).
    if (at >= m_queue.size() || m_queue[at].due > limit)
        return latest;
    latest = std::max(latest, m_queue[at].due);
    return latestBelow(2 * at + 2, limit, latestBelow(2 * at + 1, limit, latest));
}

void TimerTable::place(size_t at, const Key& key)
{
    m_queue[at] = key;
    m_entries[key.slot].queued = uint32_t(at);
}

void TimerTable::rise(size_t at)
{
    const Key key = m_queue[at];
    while (at > 0) {
        const size_t parent = (at - 1) / 2;
        if (!(key < m_queue[parent]))
            break;
        place(at, m_queue[parent]);
        at = parent;
    }
    place(at, key);
}

void TimerTable::sink(size_t at)
{
    const Key key = m_queue[at];
    const size_t size = m_queue.size();
    for (;;) {
        size_t child = 2 * at + 1;
        if (child >= size)
            break;
        if (child + 1 < size && m_queue[child + 1] < m_queue[child])
            ++child;
        if (!(m_queue[child] < key))
            break;
        place(at, m_queue[child]);
        at = child;
    }
    place(at, key);
}

void TimerTable::enqueue(uint32_t slot, int64_t due)
{
    const Entry& entry = m_entries[slot];
    m_queue.push_back({ due, entry.created, entry.added, slot });
    rise(m_queue.size() - 1);
}

void TimerTable::dequeue(uint32_t slot)
{
    const uint32_t at = m_entries[slot].queued;
    if (at == kStopped)
        return;
    m_entries[slot].queued = kStopped;
    const Key last = m_queue.back();
    m_queue.pop_back();
    if (at == m_queue.size())
        return;
    place(at, last);
    rise(at);
    sink(m_entries[last.slot].queued);
}

bool TimerTable::fireOne(int64_t now)
{
    if (m_queue.empty() || m_queue.front().due > now)
        return false;
    Key& first = m_queue.front();
    const uint32_t slot = first.slot;
    Entry& chosen = m_entries[slot];
    // The next point of the grid after now, and back in line in place.
    first.due += chosen.interval * ((now - first.due) / chosen.interval + 1);
    sink(0);
    if (!m_handlers[slot])
        return true;
    // Run in place, not from a copy: the slot outlives the handler even when the handler
    // removes its timer, and an exception out of it leaves the table whole. The entry
    // is looked up again after: handlers that add timers may move the entries.
    struct Firing {
        TimerTable& table;
        uint32_t slot;
        ~Firing()
        {
            Entry& entry = table.m_entries[slot];
            if (--entry.firing == 0 && !entry.live)
                table.release(slot);
        }
    } firing { *this, slot };
    ++chosen.firing;
    m_handlers[slot]();
    return true;
}

}
