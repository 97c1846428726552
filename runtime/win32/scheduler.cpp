// The waitable timer that fires the due ticks, and the message loop that waits on it.

#include "runtime/win32/scheduler.h"

#include <mmsystem.h>

// Windows 10 1803 and later; mingw's headers lack it, Wine accepts it.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace rt::win32 {

namespace {
Scheduler* g_modalScheduler = nullptr;
}

Scheduler::Scheduler()
{
    QueryPerformanceFrequency(&m_frequency);
    m_timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    m_highResolution = m_timer != nullptr;
    if (!m_timer) {
        // Older systems: a plain waitable timer, with the system's timer resolution
        // raised to 1 ms while the program runs.
        m_timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
        m_periodRaised = timeBeginPeriod(1) == TIMERR_NOERROR;
    }
}

Scheduler::~Scheduler()
{
    if (m_modalTimer)
        KillTimer(nullptr, m_modalTimer);
    if (g_modalScheduler == this)
        g_modalScheduler = nullptr;
    if (m_timer)
        CloseHandle(m_timer);
    if (m_periodRaised)
        timeEndPeriod(1);
}

int64_t Scheduler::now() const
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // Whole seconds and the remainder apart, so the product never overflows.
    int64_t f = m_frequency.QuadPart;
    int64_t c = counter.QuadPart;
    return c / f * 10000000 + c % f * 10000000 / f;
}

bool Scheduler::fireDue(int64_t budget)
{
    // Re-entered when a handler opens a box whose loop fires ticks; a pass keeps no place
    // in the table across a handler. Armed by wait(), once a pass, for whatever deadline
    // the rest of the pass leaves.
    return m_timers.fireDue([this] { return now(); }, budget).behind;
}

void Scheduler::arm()
{
    int64_t next = m_timers.next();
    if (next == m_armedFor || !m_timer)
        return;
    m_armedFor = next;
    ++m_arms;
    if (next == TimerTable::kNever) {
        CancelWaitableTimer(m_timer);
        return;
    }
    // Relative, in 100 ns units: the counter's time and the timer's clock differ.
    int64_t wait = next - now();
    LARGE_INTEGER due;
    due.QuadPart = -(wait > 0 ? wait : 1);
    SetWaitableTimer(m_timer, &due, 0, nullptr, nullptr, FALSE);
}

bool Scheduler::wait()
{
    arm();
    if (due())
        return false;
    DWORD count = m_timer && m_armedFor != TimerTable::kNever ? 1 : 0;
    DWORD woken = MsgWaitForMultipleObjectsEx(count, &m_timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    const bool fired = count == 1 && woken == WAIT_OBJECT_0;
    // Woken by a message, the timer is still armed for the same deadline (under Wine the
    // X server's replies to each move wake the thread too). Fired, it holds none.
    if (fired)
        m_armedFor = kSpent;
    return !fired;
}

void Scheduler::beginModal()
{
    if (m_modalDepth++ > 0)
        return;
    g_modalScheduler = this;
    m_modalTimer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &Scheduler::modalTick);
}

void Scheduler::endModal()
{
    if (m_modalDepth == 0 || --m_modalDepth > 0)
        return;
    if (m_modalTimer)
        KillTimer(nullptr, m_modalTimer);
    m_modalTimer = 0;
    if (g_modalScheduler == this)
        g_modalScheduler = nullptr;
}

void CALLBACK Scheduler::modalTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_modalScheduler)
        g_modalScheduler->fireDue();
}

int MessageLoop::run(const std::function<bool(MSG&)>& filter)
{
    auto handle = [&filter](MSG& msg) {
        if (!filter || !filter(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    };
    auto ended = [this](MSG& msg) {
        // The WM_QUIT posted by quit() is left for nobody.
        PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        return m_code;
    };
    const int64_t budget = Scheduler::kTickBudget;
    // Whether input may have come since the queue was last seen empty: a look costs
    // Wine a server round trip, and a pass that the timer alone began has none.
    bool mayHaveInput = true;
    for (;;) {
        MSG msg;
        // The user's input first, whatever is due: the one way out must always answer.
        int64_t start = m_scheduler.now();
        while (mayHaveInput && !m_quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
            handle(msg);
            if (m_scheduler.now() - start >= budget)
                break;
        }
        mayHaveInput = true;
        if (m_quit)
            return ended(msg);
        const bool behind = m_scheduler.fireDue(budget);
        if (m_quit)
            return ended(msg);
        start = m_scheduler.now();
        bool emptied = false;
        while (!m_quit) {
            if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                emptied = true;
                break;
            }
            if (msg.message == WM_QUIT)
                return int(msg.wParam);
            handle(msg);
            if (behind ? m_scheduler.now() - start >= budget : m_scheduler.due())
                break;
        }
        if (m_quit)
            return ended(msg);
        if (emptied && !m_scheduler.due())
            mayHaveInput = m_scheduler.wait();
    }
}

void MessageLoop::quit(int code)
{
    if (m_quit)
        return;
    m_quit = true;
    m_code = code;
    PostQuitMessage(code);
}

}
