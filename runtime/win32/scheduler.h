#pragma once

// The layer's timers on Windows: one high-resolution waitable timer, armed for the
// earliest deadline and waited on together with the message queue. Not SetTimer: its
// tick of about 15.6 ms on a stock system would make a 20 ms timer tick every 31 ms.
// The loop checks the deadlines itself between messages, so a queue that never empties
// (a flood of input, paints, posted messages) cannot starve the timers; and it spends a
// bounded time on ticks in each pass, so ticks that cannot all be served (a slow
// machine) never keep the user's input waiting.

#include "runtime/core/timer_table.h"

#include <windows.h>

#include <functional>

namespace rt::win32 {

using detail::TimerTable;

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Time in 100 ns units (the waitable timer's), from the performance counter.
    int64_t now() const;
    static constexpr int64_t kPerMillisecond = 10000;

    TimerTable& timers() { return m_timers; }
    bool highResolution() const { return m_highResolution; }

    // Fires the due ticks one at a time, earliest deadline first, until none is due or
    // `budget` (100 ns units) has passed. Returns
    // whether some tick is still due: the machine cannot keep up. A tick left waiting
    // fires once when its turn comes (its timer's next deadline is on its grid), so a
    // timer slower than the delay keeps its rate and the faster ones share the rest.
    static constexpr int64_t kTickBudget = 50 * kPerMillisecond;
    bool fireDue(int64_t budget = kTickBudget);
    bool due() const { return m_timers.due(now()); }
    // Arms the timer for the next deadline unless it is armed for it already, then waits
    // until input arrives or that deadline passes; false when only the deadline woke it.
    bool wait();
    // How many times the timer was armed (or cancelled): each costs a server request.
    int64_t arms() const { return m_arms; }

    // Around a loop that is not ours (a message box, the system's move and size loop):
    // a thread timer of USER32 fires the due ticks meanwhile, at its own resolution.
    void beginModal();
    void endModal();

private:
    static void CALLBACK modalTick(HWND, UINT, UINT_PTR, DWORD);
    void arm();

    // What the timer was armed for once it has fired: no deadline, so the next wait arms it.
    static constexpr int64_t kSpent = TimerTable::kNever - 1;

    TimerTable m_timers;
    HANDLE m_timer = nullptr;
    bool m_highResolution = false;
    bool m_periodRaised = false;
    int64_t m_armedFor = TimerTable::kNever;
    int64_t m_arms = 0;
    LARGE_INTEGER m_frequency {};
    int m_modalDepth = 0;
    UINT_PTR m_modalTimer = 0;
};

// The layer's message loop. Each message goes first to `filter` (IsDialogMessage and
// the like) and is dispatched when the filter returns false. A pass handles the mouse
// and key input waiting, then the due ticks for a bounded time, then the rest of the
// queue: until it is empty or a tick is due, or, when the ticks are behind, for the
// same bounded time.
class MessageLoop {
public:
    explicit MessageLoop(Scheduler& scheduler)
        : m_scheduler(scheduler)
    {
    }

    // Until quit(), or a WM_QUIT; returns the code given. At once when quit() came first.
    int run(const std::function<bool(MSG&)>& filter);
    // Ends run() after the current message or tick, however busy the queue: WM_QUIT
    // comes only once the queue is empty. Posts one as well, so that a loop of the
    // system running inside (a message box) ends too.
    void quit(int code);
    bool quitting() const { return m_quit; }

private:
    Scheduler& m_scheduler;
    bool m_quit = false;
    int m_code = 0;
};

}
