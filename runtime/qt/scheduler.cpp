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
        if (dispatcher->inherits("QEventDispatcherGlib")) {
            // Qt's dispatcher made its context this thread's default.
            m_context = g_main_context_get_thread_default();
            if (!m_context)
                m_context = g_main_context_default();
        }
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_timer, [this] {
            m_mayBlock = true;
            if (!pass() && m_context && m_loops > 0 && m_events)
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
    const auto [t, behind] = fire();
    // Ticks still due wait for the input that came meanwhile: the loop takes it, then
    // comes back without sleeping.
    if (behind)
        armFor(t);
    else
        arm();
    return behind;
}

TimerTable::Pass Scheduler::fire()
{
    // Re-entered when a handler opens a box, whose loop goes on firing the due ticks;
    // a pass keeps no place in the table across a handler.
    const TimerTable::Pass fired = m_timers.fireDue(now, kTickBudget);
    if (m_loops > 0 && m_events) {
        m_events->passEnds();
        m_events->passBegins();
    }
    return fired;
}

bool Scheduler::askGlib()
{
    m_asked = kNotAsked;
    if (!g_main_context_acquire(m_context))
        return false;
    gint priority = 0;
    // Nothing of Qt's ready now: what it waits for, and how long.
    const bool ready = g_main_context_prepare(m_context, &priority);
    if (!ready) {
        gint timeout = -1;
        while ((m_polled = g_main_context_query(m_context, priority, &timeout, m_fds.data(), int(m_fds.size())))
            > int(m_fds.size()))
            m_fds.resize(size_t(m_polled));
        m_asked = now();
        m_qtDue = timeout < 0 ? TimerTable::kNever : m_asked + int64_t(timeout) * kPerMillisecond;
    }
    g_main_context_release(m_context);
    return !ready;
}

bool Scheduler::sleepUntilTick()
{
    // Until the latest tick due within a millisecond of the earliest: ticks a fraction of
    // a millisecond apart share a wake-up, and none comes later than Qt's whole
    // milliseconds could make it.
    const int64_t wake = m_timers.latestBy(m_timers.next() + kGathering);
    // What GLib said holds while nothing wakes its files, except a Qt timer started by a
    // tick's handler: it is asked again once the answer is that old, before a sleep
    // would end past that age.
    if ((m_asked == kNotAsked || wake - m_asked > kGlibAnswerAge) && !askGlib())
        return false;
    if (m_qtDue < wake)
        return false;
    const int64_t wait = std::max<int64_t>(wake - now(), 0);
    static_assert(sizeof(GPollFD) == sizeof(pollfd), "GLib polls with the system's pollfd");
    const timespec span { time_t(wait / 1000000000), long(wait % 1000000000) };
    return ppoll(reinterpret_cast<pollfd*>(m_fds.data()), nfds_t(m_polled), &span, nullptr) == 0;
}

void Scheduler::sleepBetweenTicks()
{
    // The ticks are fired here while it sleeps: Qt's timer would only wake the loop, and
    // GLib would count it among Qt's.
    m_timer.stop();
    m_armedFor = TimerTable::kNever;
    m_asked = kNotAsked;
    while (m_timers.next() != TimerTable::kNever && sleepUntilTick()) {
        // Ticks still due wait for the input, and a handler may have ended the loop.
        if (fire().behind || m_loops == 0 || !m_events)
            break;
    }
    // A box's loop in a handler sleeps here too: what it asked GLib is not this one's.
    m_asked = kNotAsked;
    // Back to Qt's loop, which sleeps on Qt's timer again.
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
