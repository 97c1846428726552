// The layer's timers on Windows: the loop that keeps their deadlines however busy the
// message queue is (the deadlines themselves: tests/core/test_timer_table.cpp).

#include "runtime/win32/scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using rt::win32::MessageLoop;
using rt::win32::Scheduler;
using rt::win32::TimerTable;

namespace {

// A window that posts itself a new message for each one it gets: the queue never
// empties while the test runs.
struct Flood {
    HWND window = nullptr;
    long long handled = 0;
    MessageLoop* loop = nullptr;

    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
    {
        if (message == WM_APP) {
            auto* self = reinterpret_cast<Flood*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            ++self->handled;
            PostMessageW(hwnd, WM_APP, 0, 0);
            // A loop that never reaches the timers ends here instead of hanging.
            if (self->handled == 50000 && self->loop)
                self->loop->quit(2);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wp, lp);
    }

    Flood()
    {
        WNDCLASSW cls {};
        cls.lpfnWndProc = proc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"MorvalineTestFlood";
        RegisterClassW(&cls);
        window
            = CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        PostMessageW(window, WM_APP, 0, 0);
    }
    ~Flood() { DestroyWindow(window); }
};

TEST(Scheduler, FiresItsTicksThroughAQueueThatNeverEmpties)
{
    Scheduler scheduler;
    EXPECT_TRUE(scheduler.highResolution()) << "the high-resolution waitable timer was refused";
    MessageLoop loop(scheduler);
    Flood flood;
    flood.loop = &loop;
    ASSERT_NE(flood.window, nullptr);
    int ticks = 0;
    auto id = scheduler.timers().add([&] {
        if (++ticks == 5)
            loop.quit(0);
    });
    scheduler.timers().start(id, scheduler.now(), 2 * Scheduler::kPerMillisecond);
    int filtered = 0;
    int code = loop.run([&](MSG&) {
        ++filtered;
        return false;
    });
    EXPECT_EQ(code, 0) << "the timer never fired in " << flood.handled << " messages";
    EXPECT_EQ(ticks, 5);
    EXPECT_GT(flood.handled, 0);
    EXPECT_GE(filtered, flood.handled) << "every message goes through the filter first";
}

TEST(Scheduler, LeavesToTheFilterTheMessagesItTakes)
{
    Scheduler scheduler;
    MessageLoop loop(scheduler);
    Flood flood;
    flood.loop = &loop;
    int taken = 0;
    auto id = scheduler.timers().add([&] { loop.quit(taken > 0 && flood.handled == 0 ? 0 : 1); });
    scheduler.timers().start(id, scheduler.now(), 5 * Scheduler::kPerMillisecond);
    int code = loop.run([&](MSG& msg) {
        if (msg.message != WM_APP)
            return false;
        if (++taken == 50000)
            loop.quit(2);
        // Taken, not dispatched: one more so the queue stays busy.
        PostMessageW(flood.window, WM_APP, 0, 0);
        return true;
    });
    EXPECT_EQ(code, 0) << taken << " taken, " << flood.handled << " dispatched";
}

// Against the system's clock, not the scheduler's own: a clock that runs slow slows
// every timer with it, and ticks counted on it would still look right.
TEST(Scheduler, KeepsTheSystemsTimeAndItsTimersTheirRates)
{
    using namespace std::chrono;
    Scheduler scheduler;
    MessageLoop loop(scheduler);
    const auto start = steady_clock::now();
    const int64_t ownStart = scheduler.now();
    int ticks = 0;
    auto id = scheduler.timers().add([&] {
        ++ticks;
        if (steady_clock::now() - start >= 600ms)
            loop.quit(0);
    });
    scheduler.timers().start(id, scheduler.now(), 20 * Scheduler::kPerMillisecond);
    loop.run(nullptr);
    const double elapsed = duration<double, std::milli>(steady_clock::now() - start).count();
    const double ownElapsed = double(scheduler.now() - ownStart) / Scheduler::kPerMillisecond;
    EXPECT_NEAR(ownElapsed, elapsed, 5 + elapsed / 50) << "the scheduler's clock against the system's";
    // 30 at the nominal rate; a busy machine loses some (a clock whose fraction of a second
    // reads a tenth of it gives 4), none fires early.
    EXPECT_GE(ticks, 12) << "a 20 ms timer in " << elapsed << " ms";
    EXPECT_LE(ticks, int(elapsed / 20) + 1) << "a 20 ms timer in " << elapsed << " ms";
}

// Between ticks the thread sleeps: one wake-up for the deadline, not a core spun on a
// timer that is signalled at once.
TEST(Scheduler, SleepsUntilTheNextDeadline)
{
    Scheduler scheduler;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ;
    auto id = scheduler.timers().add([] {});
    scheduler.timers().start(id, scheduler.now(), 300 * Scheduler::kPerMillisecond);
    int wakeUps = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!scheduler.due() && std::chrono::steady_clock::now() < giveUp) {
        scheduler.wait();
        ++wakeUps;
    }
    EXPECT_TRUE(scheduler.due());
    EXPECT_LE(wakeUps, 3) << "woken " << wakeUps << " times in 300 ms with nothing due";
}

// Each re-arm is a server request, and under Wine the X server's replies wake the loop
// after every move: a wake-up by a message leaves the timer as it is.
TEST(Scheduler, ArmsItsTimerOncePerDeadlineHoweverOftenMessagesWakeIt)
{
    Scheduler scheduler;
    MessageLoop loop(scheduler);
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> done { false };
    std::atomic<int> posted { 0 };
    std::thread poster([&] {
        while (!done) {
            if (PostThreadMessageW(thread, WM_APP, 0, 0))
                ++posted;
            Sleep(5);
        }
    });
    int ticks = 0;
    auto id = scheduler.timers().add([&] {
        if (++ticks == 2)
            loop.quit(0);
    });
    scheduler.timers().start(id, scheduler.now(), 150 * Scheduler::kPerMillisecond);
    const int64_t before = scheduler.arms();
    int messages = 0;
    loop.run([&](MSG& msg) {
        messages += msg.message == WM_APP;
        return msg.message == WM_APP;
    });
    done = true;
    poster.join();
    ASSERT_EQ(ticks, 2);
    EXPECT_GE(messages, 10) << "the loop was woken " << messages << " times in 300 ms (" << posted << " posted)";
    // Once for each of the two deadlines, once more if the timer fired a hair early.
    EXPECT_LE(scheduler.arms() - before, 4) << "armed for " << messages << " wake-ups by a message";
}

TEST(MessageLoop, EndsOnAQuitPostedFromOutside)
{
    Scheduler scheduler;
    MessageLoop loop(scheduler);
    PostQuitMessage(7);
    EXPECT_EQ(loop.run(nullptr), 7);
}

TEST(Scheduler, FiresTicksInsideALoopThatIsNotItsOwn)
{
    Scheduler scheduler;
    int ticks = 0;
    auto id = scheduler.timers().add([&] {
        if (++ticks == 3)
            PostQuitMessage(0);
    });
    scheduler.timers().start(id, scheduler.now(), 1 * Scheduler::kPerMillisecond);
    // As a message box's loop would: USER32's own, with no look at the scheduler.
    scheduler.beginModal();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    scheduler.endModal();
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
}

// A visible top-level window of a class that gets double-clicks, as the stop window's
// label does; the loop quits at the first double-click.
struct Target {
    HWND window = nullptr;
    MessageLoop* loop = nullptr;
    Scheduler* scheduler = nullptr;
    int64_t doubleClickedAt = 0;

    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp)
    {
        if (message == WM_LBUTTONDBLCLK) {
            auto* self = reinterpret_cast<Target*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            self->doubleClickedAt = self->scheduler->now();
            self->loop->quit(0);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wp, lp);
    }

    Target(Scheduler& s, MessageLoop& l)
        : loop(&l)
        , scheduler(&s)
    {
        WNDCLASSW cls {};
        cls.style = CS_DBLCLKS;
        cls.lpfnWndProc = proc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"MorvalineTestTarget";
        RegisterClassW(&cls);
        window = CreateWindowExW(WS_EX_TOPMOST, cls.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
            nullptr, cls.hInstance, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~Target() { DestroyWindow(window); }

    // Two presses of the left button at the window's centre, through the system's input.
    void doubleClick()
    {
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        INPUT inputs[5] {};
        for (INPUT& input : inputs) {
            input.type = INPUT_MOUSE;
            input.mi.dx = 50 * 65535 / (width - 1);
            input.mi.dy = 50 * 65535 / (height - 1);
        }
        inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        inputs[1].mi.dwFlags = inputs[3].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
        inputs[2].mi.dwFlags = inputs[4].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
        SendInput(5, inputs, sizeof(INPUT));
    }
};

// The launch's 50 + 50 timers, each handler 8 ms long: three times what one thread can
// serve.
std::vector<TimerTable::Id> overload(Scheduler& scheduler, std::vector<int>& ticks)
{
    std::vector<TimerTable::Id> ids;
    ticks.assign(100, 0);
    for (int k = 0; k < 100; ++k) {
        const int64_t interval = k < 50 ? 100 * (k + 1) + 1000 : 10 * (k - 49) + 10;
        auto id = scheduler.timers().add([&ticks, k] {
            ++ticks[size_t(k)];
            Sleep(8);
        });
        scheduler.timers().start(id, scheduler.now(), interval * Scheduler::kPerMillisecond);
        ids.push_back(id);
    }
    return ids;
}

TEST(MessageLoop, AnswersADoubleClickWithinHalfASecondWhenTheTicksCannotKeepUp)
{
    Scheduler scheduler;
    MessageLoop loop(scheduler);
    Target target(scheduler, loop);
    ASSERT_NE(target.window, nullptr);
    std::vector<int> ticks;
    overload(scheduler, ticks);
    // The click comes once the loop is well behind; the test gives up after 10 s.
    int64_t clickedAt = 0;
    auto click = scheduler.timers().add([&] {
        if (clickedAt) {
            loop.quit(1);
            return;
        }
        clickedAt = scheduler.now();
        target.doubleClick();
    });
    scheduler.timers().start(click, scheduler.now(), 1500 * Scheduler::kPerMillisecond);
    const int code = loop.run(nullptr);
    ASSERT_NE(clickedAt, 0);
    ASSERT_EQ(code, 0) << "no double-click handled within 1.5 s";
    const double latency = double(target.doubleClickedAt - clickedAt) / Scheduler::kPerMillisecond;
    EXPECT_LT(latency, 500) << "the double-click waited " << latency << " ms";
}

TEST(Scheduler, UnderOverloadSlowTimersKeepTheirRateAndFastOnesShareTheRest)
{
    Scheduler scheduler;
    MessageLoop loop(scheduler);
    std::vector<int> ticks;
    overload(scheduler, ticks);
    auto end = scheduler.timers().add([&] { loop.quit(0); });
    scheduler.timers().start(end, scheduler.now(), 3000 * Scheduler::kPerMillisecond);
    loop.run(nullptr);
    // One thread serves about 125 ticks a second: the penguins' 17 or so, the rest to
    // the loukoums, the faster ones more, none starved, none at its full rate.
    for (int k = 0; k < 50; ++k) {
        const int nominal = 3000 / (100 * (k + 1) + 1000);
        EXPECT_GE(ticks[size_t(k)], nominal - 1) << "penguin timer " << k + 1;
        EXPECT_LE(ticks[size_t(k)], nominal + 1) << "penguin timer " << k + 1;
    }
    int faster = 0, slower = 0;
    for (int k = 50; k < 100; ++k) {
        EXPECT_GE(ticks[size_t(k)], 2) << "loukoum timer " << k - 49 << " starved";
        (k < 75 ? faster : slower) += ticks[size_t(k)];
    }
    EXPECT_GT(ticks[50], ticks[99]) << "the 20 ms and the 510 ms timers tick alike";
    EXPECT_GT(faster, slower * 6 / 5) << "the faster timers get no more ticks than the slower ones";
}

TEST(MessageLoop, WhenTheTicksAreBehindServesTheRestOfTheQueueForTheSameBudget)
{
    Scheduler scheduler;
    MessageLoop loop(scheduler);
    Flood flood;
    flood.loop = &loop;
    std::vector<int> ticks;
    overload(scheduler, ticks);
    auto end = scheduler.timers().add([&] { loop.quit(0); });
    scheduler.timers().start(end, scheduler.now(), 1000 * Scheduler::kPerMillisecond);
    loop.run(nullptr);
    // Some 10 passes of 50 ms for the ticks and as long for the queue: thousands of
    // messages, where one a pass would leave paints and posted messages a trickle.
    EXPECT_GT(flood.handled, 3000) << "posted messages served in a second of overload";
}

}
