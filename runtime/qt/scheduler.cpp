// The layer's timers on one Qt timer, and the loop's passes.

#include "runtime/qt/scheduler.h"

#include "runtime/core/platform.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <glib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace rt::qt {

Scheduler::Scheduler()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.callOnTimeout([this] { woken(); });
    // The timer is the context: the connection goes with the scheduler.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        m_glib = dispatcher->inherits("QEventDispatcherGlib");
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_timer, [this] {
            m_mayBlock = true;
            if (!pass() && m_glib && m_loops > 0 && m_events)
                sleepBetweenTicks();
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &m_timer, [this] { awake(); });
    }
}

Scheduler::~Scheduler() = default;

int64_t Scheduler::now()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void Scheduler::arm()
{
    const int64_t next = m_timers.next();
    if (next != m_armedFor)
        armFor(next);
}

void Scheduler::armFor(int64_t deadline)
{
    m_armedFor = deadline;
    m_kicked = false;
    if (deadline == TimerTable::kNever) {
        m_timer.stop();
        return;
    }
    // Whole milliseconds up: Qt's timer never wakes the loop before the deadline.
    const int64_t wait = deadline - now();
    m_timer.start(wait > 0 ? int((wait + kPerMillisecond - 1) / kPerMillisecond) : 0);
}

void Scheduler::woken()
{
    m_armedFor = kSpent;
    m_kicked = false;
    if (m_wokenWithoutPass) {
        pass();
        return;
    }
    // A call of the loop that may sleep makes a pass on its way back to sleep, which arms
    // the timer again; a call that only polls starts the timer for its next turn (awake).
    m_wokenWithoutPass = true;
}

void Scheduler::awake()
{
    // The end of a call that may sleep, or the start of one that only polls; in the first
    // case the pass comes when the loop goes back to sleep.
    if (m_mayBlock) {
        m_mayBlock = false;
        return;
    }
    if (m_wokenWithoutPass)
        kick();
}

void Scheduler::kick()
{
    if (m_kicked || m_armedFor != kSpent)
        return;
    m_kicked = true;
    m_timer.start(0);
}

bool Scheduler::pass()
{
    m_wokenWithoutPass = false;
    // Re-entered when a handler opens a box, whose loop goes on firing the due ticks;
    // a pass keeps no place in the table across a handler.
    const auto [t, behind] = m_timers.fireDue(now, kTickBudget);
    if (m_loops > 0 && m_events) {
        m_events->passEnds();
        m_events->passBegins();
    }
    // Ticks still due wait for the input that came meanwhile: the loop takes it, then
    // comes back without sleeping.
    if (behind)
        armFor(t);
    else
        arm();
    return behind;
}

bool Scheduler::sleepUntilTick()
{
    GMainContext* context = g_main_context_get_thread_default();
    if (!context)
        context = g_main_context_default();
    if (!g_main_context_acquire(context))
        return false;
    bool tick = false;
    gint priority = 0;
    // Nothing of Qt's ready now: what it waits for, and how long.
    if (!g_main_context_prepare(context, &priority)) {
        gint timeout = -1;
        int count = 0;
        while ((count = g_main_context_query(context, priority, &timeout, m_fds.data(), int(m_fds.size())))
            > int(m_fds.size()))
            m_fds.resize(size_t(count));
        // Whole milliseconds up, as Qt's timer would wait.
        const int64_t left = std::max<int64_t>(m_timers.next() - now(), 0);
        const int64_t wait = (left + kPerMillisecond - 1) / kPerMillisecond * kPerMillisecond;
        if (timeout < 0 || int64_t(timeout) * kPerMillisecond >= wait) {
            static_assert(sizeof(GPollFD) == sizeof(pollfd), "GLib polls with the system's pollfd");
            const timespec span { time_t(wait / 1000000000), long(wait % 1000000000) };
            tick = ppoll(reinterpret_cast<pollfd*>(m_fds.data()), nfds_t(count), &span, nullptr) == 0;
        }
    }
    g_main_context_release(context);
    return tick;
}

void Scheduler::sleepBetweenTicks()
{
    bool ownTicks = false;
    while (m_timers.next() != TimerTable::kNever && sleepUntilTick()) {
        if (!ownTicks) {
            // The ticks are fired here from now on: Qt's timer would only wake the loop.
            m_timer.stop();
            m_armedFor = TimerTable::kNever;
            ownTicks = true;
        }
        const bool behind = m_timers.fireDue(now, kTickBudget).behind;
        // A handler may have ended the loop.
        if (m_loops == 0 || !m_events)
            break;
        m_events->passEnds();
        m_events->passBegins();
        if (behind)
            break;
    }
    // Back to Qt's loop, which sleeps on Qt's timer again.
    if (ownTicks)
        arm();
}

void Scheduler::loopBegins()
{
    if (m_loops++ == 0 && m_events)
        m_events->passBegins();
}

void Scheduler::loopEnds()
{
    if (--m_loops == 0 && m_events)
        m_events->passEnds();
}

}
