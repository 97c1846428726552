/*
 * Drives timer slots either from Qt timers or from a counter that moves only in advance(). On both
 * paths a tick runs the slot's fire through Runtime::dispatch, and with no current Runtime nothing
 * fires. Both clocks hold on to the slot's address, so a slot must stay where it is until forget()
 * has been called for it.
 */
#include "clock.h"

#include "impl.h"

#include <QTimer>

#include <algorithm>

namespace rt::detail {

RealClock::~RealClock() = default;

void RealClock::start(TimerSlot& slot, int32_t interval)
{
    if (!slot.qtimer) {
        slot.qtimer = new QTimer;
        slot.qtimer->setTimerType(Qt::PreciseTimer);
        QObject::connect(slot.qtimer, &QTimer::timeout, slot.qtimer, [&slot] {
            if (Runtime* runtime = Runtime::current())
                runtime->dispatch(slot.fire);
        });
    }
    slot.active = true;
    slot.interval = interval;
    slot.qtimer->start(interval);
}

void RealClock::stop(TimerSlot& slot)
{
    slot.active = false;
    if (slot.qtimer)
        slot.qtimer->stop();
}

void RealClock::forget(TimerSlot& slot)
{
    slot.active = false;
    delete slot.qtimer;
    slot.qtimer = nullptr;
}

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

void ManualClock::advance(int64_t milliseconds)
{
    const int64_t target = m_now + milliseconds;
    for (;;) {
        Runtime* runtime = Runtime::current();
        if (!runtime || runtime->ended())
            break;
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
        // Rescheduled before the handler runs, so a stop, restart or forget made inside it has the
        // last word, and next is not touched afterwards.
        next->due += next->interval;
        // The handler may forget this slot (its window unloaded); copy what it runs.
        std::function<void()> fire = next->fire;
        runtime->dispatch(fire);
    }
    // The loop leaves m_now at the last tick fired; this covers the rest of the way, without
    // pulling time back if a handler advanced further.
    m_now = std::max(m_now, target);
}

}
