#pragma once

// The layer's timers on Qt: core's timer table on one precise Qt timer, armed for the
// earliest deadline, not a Qt timer for each of the program's. The timer only wakes the
// loop: the due ticks fire on the loop's way back to sleep (the dispatcher's
// aboutToBlock), once what woke it, the user's input first, has been handled; then,
// while the platform's loop runs, the pass ends, so that core gives the sprites their
// state and the platform flushes once a wake-up however many handlers ran.
//
// While the platform's loop runs on GLib (Qt's dispatcher on Linux), the loop's way back
// to sleep goes on to sleep here, on what GLib would wait for and the next tick: a tick
// that comes first fires here, with its pass, and the loop sleeps here again; anything
// else (input, a posted event, a Qt timer) goes back to Qt's loop at once. A wake-up of
// the ticks then costs no turn of Qt's loop, its timer or its signals, and ticks due
// within a millisecond of one another share one. What GLib would wait for is asked once
// in a while, not at every tick: anything for Qt from outside the ticks wakes GLib's
// files, and a Qt timer that a tick's handler starts is seen at the next asking.

#include "runtime/core/timer_table.h"

#include <QTimer>

#include <cstdint>
#include <vector>

typedef struct _GMainContext GMainContext;
typedef struct _GPollFD GPollFD;

namespace rt::detail {
class LoopEvents;
}

namespace rt::qt {

using detail::TimerTable;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Nanoseconds of the monotonic clock.
    static int64_t now();
    static constexpr int64_t kPerMillisecond = 1000000;
    // Ticks that cannot all be served let the loop take the input waiting after this long.
    static constexpr int64_t kTickBudget = 50 * kPerMillisecond;
    // Ticks due this soon after the earliest fire with it, in the wake-up of the latest.
    static constexpr int64_t kGathering = kPerMillisecond;
    // How long the scheduler's own sleep trusts what GLib said Qt's loop waits for: a Qt
    // timer that a tick's handler starts is served at most this late.
    static constexpr int64_t kGlibAnswerAge = 50 * kPerMillisecond;

    TimerTable& timers() { return m_timers; }
    // Arms the Qt timer for the earliest deadline, if that changed.
    void arm();

    void setLoopEvents(detail::LoopEvents* events) { m_events = events; }
    // Around the platform's loop: its wake-ups are passes.
    void loopBegins();
    void loopEnds();

private:
    void woken();
    void awake();
    // The Qt timer at its next turn, for the ticks of a wake-up that no pass followed.
    void kick();
    // Fires the due ticks for at most the budget, ends the pass when a loop runs, arms;
    // true when ticks were still due at the budget's end.
    bool pass();
    // The firing and the pass's end, without the arming.
    TimerTable::Pass fire();
    // Passes on the ticks alone until something for Qt's loop comes.
    void sleepBetweenTicks();
    // Sleeps until the next tick; false at once, or on waking, if Qt has anything to do
    // first.
    bool sleepUntilTick();
    // What Qt's loop would wait for (files, and when its next timer is due); false when
    // something of Qt's is ready now.
    bool askGlib();
    void armFor(int64_t deadline);

    // What the Qt timer was armed for once it has fired: no deadline.
    static constexpr int64_t kSpent = TimerTable::kNever - 1;

    TimerTable m_timers;
    QTimer m_timer;
    int64_t m_armedFor = TimerTable::kNever;
    detail::LoopEvents* m_events = nullptr;
    int m_loops = 0;
    // The timer fired and no pass has run since: a loop that never goes to sleep (one
    // that only polls) gets its ticks from the timer's next turn.
    bool m_wokenWithoutPass = false;
    // The dispatcher's present call may sleep (it said it was about to block): it makes
    // a pass before it sleeps again.
    bool m_mayBlock = false;
    bool m_kicked = false; // armed for the next turn after a wake-up with no pass
    // The context of a dispatcher that is GLib's, on whose files the loop can sleep
    // between ticks; null with any other.
    GMainContext* m_context = nullptr;
    // GLib's last answer: when it was asked, its files, and Qt's next timer.
    static constexpr int64_t kNotAsked = TimerTable::kNever;
    int64_t m_asked = kNotAsked;
    int64_t m_qtDue = TimerTable::kNever;
    std::vector<GPollFD> m_fds;
    int m_polled = 0;
};

}
