// The layer's timers on one Qt timer, and the loop's passes.

#include "runtime/qt/scheduler.h"

#include "runtime/core/platform.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <chrono>

namespace rt::qt {

Scheduler::Scheduler()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.callOnTimeout([this] { woken(); });
    // The timer is the context: the connection goes with the scheduler.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &m_timer, [this] {
            m_mayBlock = true;
            pass();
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

void Scheduler::pass()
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
