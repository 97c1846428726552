#pragma once

// The layer's timers in a page: core's timer table on the page's one browser timer, armed
// for the earliest deadline. A browser runs a hidden page's timers late (once a second
// or less); the table's grid then gives each timer one tick and its next deadline on its
// grid, so the page's return brings no burst of the ticks it missed.

#include "runtime/core/timer_table.h"

#include <cstdint>

namespace rt::web {

using detail::TimerTable;

class Scheduler {
public:
    // Microseconds of the page's clock (performance.now()).
    static int64_t now();
    static constexpr int64_t kPerMillisecond = 1000;
    // Ticks that cannot all be served yield the page to the user's input after this long.
    static constexpr int64_t kTickBudget = 50 * kPerMillisecond;

    TimerTable& timers() { return m_timers; }

    // Fires the due ticks, earliest first, for at most the budget, then arms the browser
    // timer for the next (at once when some are still due).
    void fireDue();
    // Arms the browser timer for the earliest deadline, if that changed; forced when
    // something else took the browser timer's turn (a box's wait).
    void arm(bool force = false);
    // Milliseconds until the next tick; `longest` when none runs.
    double delay(double longest) const;

private:
    TimerTable m_timers;
    int64_t m_armedFor = TimerTable::kNever;
};

}
