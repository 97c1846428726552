/*
 * Runs the timer table on a single browser timer. Arming remembers the deadline it was made for,
 * so an unchanged one costs no call to the page.
 */
#include "runtime/web/scheduler.h"

#include "runtime/web/page.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

namespace rt::web {

int64_t Scheduler::now()
{
    return int64_t(std::floor(emscripten_get_now() * double(kPerMillisecond)));
}

void Scheduler::fireDue()
{
    m_timers.fireDue(now, kTickBudget);
    // Forced, because the browser timer may already have fired for the deadline still in
    // m_armedFor.
    arm(true);
}

void Scheduler::arm(bool force)
{
    const int64_t next = m_timers.next();
    if (!force && next == m_armedFor)
        return;
    m_armedFor = next;
    if (next == TimerTable::kNever) {
        mv_timer_arm(-1);
        return;
    }
    // Whole milliseconds up, so the browser's timer never wakes just before the deadline.
    mv_timer_arm(std::max<double>(0, std::ceil(double(next - now()) / double(kPerMillisecond))));
}

double Scheduler::delay(double longest) const
{
    const int64_t next = m_timers.next();
    if (next == TimerTable::kNever)
        return longest;
    // A deadline 1500 microseconds ahead gives 2, one already past 0.
    return std::clamp(std::ceil(double(next - now()) / double(kPerMillisecond)), 0.0, longest);
}

}
