/*
 * Keeps a time that moves only inside advance(), which runs the due ticks of active slots one by
 * one, earliest first. Slots are held by address, so forget() must come before a slot is
 * destroyed.
 */
#include "runtime/core/clock.h"

#include <algorithm>

namespace rt::detail {

void ManualClock::start(TimerSlot& slot, int32_t interval)
{
    if (std::find(m_slots.begin(), m_slots.end(), &slot) == m_slots.end())
        m_slots.push_back(&slot);
    slot.active = true;
    slot.interval = interval;
    slot.due = m_now + interval;
}

void ManualClock::stop(TimerSlot& slot)
{
    slot.active = false;
}

void ManualClock::forget(TimerSlot& slot)
{
    slot.active = false;
    std::erase(m_slots, &slot);
}

void ManualClock::advance(int64_t milliseconds, const std::function<bool()>& halted)
{
    const int64_t target = m_now + milliseconds;
    while (!halted()) {
        TimerSlot* next = nullptr;
        for (TimerSlot* slot : m_slots) {
            if (!slot->active || slot->due > target)
                continue;
            if (!next || slot->due < next->due || (slot->due == next->due && slot->order < next->order))
                next = slot;
        }
        if (!next)
            break;
        m_now = next->due;
        // Set before the handler runs, so a start() or stop() made there has the last word. From 0
        // with interval 100, advance(250) ticks at 100 and 200.
        next->due += next->interval;
        // The handler may forget this slot (its window unloaded); copy what it runs.
        std::function<void()> fire = next->fire;
        fire();
    }
    m_now = std::max(m_now, target);
}

}
