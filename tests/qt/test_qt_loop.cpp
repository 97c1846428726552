// The Qt back end's loop on a real X server: core's timer table on one Qt timer, the due
// ticks of a wake-up fired as one pass once the input waiting is handled, and that pass's
// sprite state sent and flushed before the loop sleeps, so that another client of the
// server sees it with nothing more to wake the program.
#include "runtime/core/clock.h"
#include "runtime/core/platform.h"
#include "runtime/forms.h"
#include "runtime/host.h"
#include "runtime/qt/platform.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using rt::detail::TimerSlot;

// Stands in for core: logs which pass each tick ran in.
struct PassLog final : rt::detail::LoopEvents {
    int ended = 0;
    std::string ticks;
    std::function<void()> onEnd;
    void passBegins() override { }
    void passEnds() override
    {
        ++ended;
        if (onEnd)
            onEnd();
    }
};

// Ends the application's loop with status 1 after `limit`, unless it goes first.
class Limit {
public:
    explicit Limit(std::chrono::milliseconds limit)
    {
        m_timer.setSingleShot(true);
        m_timer.callOnTimeout([] { QCoreApplication::exit(1); });
        m_timer.start(limit);
    }

private:
    QTimer m_timer;
};

// A platform whose passes the log counts, its clock, and the time since it was made.
struct TimedLoop {
    using Clock = std::chrono::steady_clock;
    rt::qt::QtPlatform platform { {} };
    PassLog log;
    std::unique_ptr<rt::detail::Clock> clock;
    const Clock::time_point start = Clock::now();
    TimedLoop()
    {
        platform.setLoopEvents(&log);
        clock = platform.createClock();
    }
    ~TimedLoop()
    {
        clock.reset();
        platform.setLoopEvents(nullptr);
    }
    std::chrono::milliseconds since() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }
};

TEST(QtLoop, TheTicksDueAtAWakeUpRunAsOnePassInDeadlineOrder)
{
    rt::qt::QtPlatform platform({});
    PassLog log;
    platform.setLoopEvents(&log);
    {
        std::unique_ptr<rt::detail::Clock> clock = platform.createClock();
        struct Timer {
            char name;
            int32_t interval;
            TimerSlot slot;
        };
        std::vector<Timer> timers { { 'a', 30, {} }, { 'b', 20, {} }, { 'c', 20, {} }, { 'd', 10, {} } };
        for (size_t i = 0; i < timers.size(); ++i) {
            Timer& timer = timers[i];
            timer.slot.order = i + 1;
            timer.slot.fire = [&log, &timer] { log.ticks += timer.name + std::to_string(log.ended); };
        }
        // Started in another order than made: c's deadline comes before b's.
        for (int i : { 2, 0, 1, 3 })
            clock->start(timers[size_t(i)].slot, timers[size_t(i)].interval);
        // Every one is due when the loop first gets control, each once.
        std::this_thread::sleep_for(35ms);
        log.onEnd = [] { QCoreApplication::exit(0); };
        Limit limit(2000ms);
        EXPECT_EQ(platform.exec(), 0);
        EXPECT_EQ(log.ticks, "d0c0b0a0");
    }
    platform.setLoopEvents(nullptr);
}

// A loop that only polls never goes to sleep, so no pass comes on its way there: the
// ticks still come, whether the timer woke a call that could have slept or one that polls.
TEST(QtLoop, TicksGoOnInALoopThatOnlyPolls)
{
    rt::qt::QtPlatform platform({});
    PassLog log;
    platform.setLoopEvents(&log);
    {
        std::unique_ptr<rt::detail::Clock> clock = platform.createClock();
        int ticks = 0;
        TimerSlot slot;
        slot.order = 1;
        slot.fire = [&ticks] { ++ticks; };
        clock->start(slot, 10);
        // Calls that may sleep until a tick has run: the last one slept until the timer
        // woke it, and the pass that would follow is the next such call's.
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (ticks == 0 && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ASSERT_EQ(ticks, 1);
        const auto polling = std::chrono::steady_clock::now() + 200ms;
        while (std::chrono::steady_clock::now() < polling)
            QCoreApplication::processEvents();
        // 20 due; a busy machine may lose a few.
        EXPECT_GE(ticks, 1 + 10);
        clock->forget(slot);
    }
    platform.setLoopEvents(nullptr);
}

// Another client of the server, which reads what it is told in a thread of its own.
class Watcher {
public:
    Watcher()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t events[] = { XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY };
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, events);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~Watcher() { xcb_disconnect(m_connection); }

    // Puts the pointer there, and waits until the server has done it.
    void pointTo(int x, int y)
    {
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_warp_pointer(m_connection, XCB_NONE, root, 0, 0, 0, 0, int16_t(x), int16_t(y));
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // The x of each configure of an override-redirect window, until `enough` says so or
    // `limit` passes.
    std::vector<int> configures(
        const std::function<bool(const std::vector<int>&)>& enough, std::chrono::milliseconds limit)
    {
        std::vector<int> xs;
        const auto end = std::chrono::steady_clock::now() + limit;
        pollfd fd { xcb_get_file_descriptor(m_connection), POLLIN, 0 };
        while (!enough(xs) && std::chrono::steady_clock::now() < end) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                if ((event->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
                    auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
                    if (configure->override_redirect)
                        xs.push_back(configure->x);
                }
                std::free(event);
            }
            poll(&fd, 1, 10);
        }
        return xs;
    }

private:
    xcb_connection_t* m_connection;
};

// Steps 10 pixels right at each of its first three ticks, then stops its timer.
class Stepper final : public rt::Form {
public:
    Stepper()
        : rt::Form({ .BorderStyle = 0, .ShowInTaskbar = false, .ClientWidth = 1500, .ClientHeight = 1500 })
        , Timer(*this, { .Interval = 30, .Enabled = false })
    {
        Timer.on_timer = [this] {
            Left = float(Left) + 150;
            if (++ticks == 3)
                Timer.Enabled = false;
        };
    }
    rt::Timer Timer;
    std::atomic<int> ticks = 0;
};

// What the main thread has done: its wake-ups and its CPU time in nanoseconds.
struct ThreadUse {
    long wakeUps = 0;
    long long cpuNs = 0;
};

ThreadUse threadUse(pid_t thread)
{
    ThreadUse use;
    const std::string task = "/proc/self/task/" + std::to_string(thread);
    std::ifstream status(task + "/status");
    for (std::string key; status >> key;) {
        if (key == "voluntary_ctxt_switches:")
            status >> use.wakeUps;
        status.ignore(1 << 20, '\n');
    }
    std::ifstream(task + "/schedstat") >> use.cpuNs;
    return use;
}

// The last tick's move reaches the server though nothing wakes the program after it,
// and then the program sleeps: no wake-up, no work, with no timer running.
TEST(QtLoop, APassesMovesReachTheServerBeforeTheLoopSleepsAndThenItSleeps)
{
    Watcher watcher;
    rt::Host host({});
    std::shared_ptr<Stepper> stepper;
    host.dispatch([&] {
        stepper = rt::New<Stepper>();
        stepper->Show();
        stepper->Timer.Enabled = true;
    });
    const pid_t loop = gettid();
    std::vector<int> xs;
    ThreadUse before, after;
    std::thread watching([&] {
        xs = watcher.configures(
            [](const std::vector<int>& seen) { return !seen.empty() && seen.back() == 30; }, 3000ms);
        before = threadUse(loop);
        std::this_thread::sleep_for(300ms);
        after = threadUse(loop);
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    });
    host.exec();
    watching.join();
    EXPECT_EQ(stepper->ticks, 3);
    EXPECT_EQ(xs, (std::vector<int> { 10, 20, 30 }));
    EXPECT_LE(after.wakeUps - before.wakeUps, 1);
    EXPECT_LT(after.cpuNs - before.cpuNs, 20'000'000);
    host.dispatch([&] { stepper->Hide(); });
}

// Its first tick brings the pointer onto it and takes longer than the loop gives ticks
// in a pass, so that its next tick is due while the pointer's move waits.
class Slow final : public rt::Form {
public:
    Slow()
        : rt::Form({ .BorderStyle = 0, .ShowInTaskbar = false, .ClientWidth = 1500, .ClientHeight = 1500 })
        , Timer(*this, { .Interval = 20, .Enabled = false })
    {
        Timer.on_timer = [this] {
            if (log.empty()) {
                watcher->pointTo(50, 50);
                std::this_thread::sleep_for(60ms);
            }
            log += 'T';
            if (log.size() >= 3)
                QCoreApplication::exit(0);
        };
    }
    rt::Timer Timer;
    Watcher* watcher = nullptr;
    std::string log;

private:
    void Form_MouseMove(int, int, float, float) override { log += 'P'; }
};

TEST(QtLoop, TicksThatCannotAllBeServedLetTheInputWaitingGoFirst)
{
    Watcher watcher;
    watcher.pointTo(600, 600);
    rt::Host host({});
    std::shared_ptr<Slow> form;
    host.dispatch([&] {
        form = rt::New<Slow>();
        form->watcher = &watcher;
        form->Show();
        form->Timer.Enabled = true;
    });
    Limit limit(3000ms);
    EXPECT_EQ(host.exec(), 0);
    EXPECT_EQ(form->log.substr(0, 3), "TPT");
    host.dispatch([&] { form->Hide(); });
    watcher.pointTo(600, 600);
}

// Between slow ticks the loop sleeps for them, and Qt's own work still comes on time: a Qt
// timer due before the first tick, then an event posted from another thread between the
// first and the second, each with nothing else to wake the loop.
TEST(QtLoop, QtsTimersAndPostedEventsComeOnTimeBetweenTicks)
{
    TimedLoop loop;
    std::vector<std::chrono::milliseconds> ticks;
    std::chrono::milliseconds timedOut { -1 }, posted { -1 }, handled { -1 };
    TimerSlot slot;
    slot.order = 1;
    slot.fire = [&] {
        ticks.push_back(loop.since());
        if (ticks.size() == 2)
            QCoreApplication::exit(0);
    };
    loop.clock->start(slot, 400);
    QTimer::singleShot(50ms, Qt::PreciseTimer, [&] { timedOut = loop.since(); });
    std::thread poster([&] {
        std::this_thread::sleep_for(500ms);
        posted = loop.since();
        QMetaObject::invokeMethod(
            qApp, [&] { handled = loop.since(); }, Qt::QueuedConnection);
    });
    Limit limit(3000ms);
    EXPECT_EQ(loop.platform.exec(), 0);
    poster.join();
    loop.clock->forget(slot);
    ASSERT_EQ(ticks.size(), 2u);
    // Each well before the tick that would have woken the loop next.
    EXPECT_GE(timedOut.count(), 50);
    EXPECT_LT(timedOut.count(), 300);
    EXPECT_GE(handled.count(), posted.count());
    EXPECT_LT(handled.count(), 700);
    EXPECT_GE(ticks[0].count(), 400);
    EXPECT_GE(ticks[1].count(), 800);
}

// A Qt timer that a tick's handler starts while the ticks go on: nothing wakes the loop
// for it, yet it comes within the time the loop trusts what it last learnt of Qt's.
TEST(QtLoop, AQtTimerStartedByATicksHandlerComesOnTime)
{
    TimedLoop loop;
    int ticks = 0;
    std::chrono::milliseconds started { -1 }, timedOut { -1 };
    TimerSlot slot;
    slot.order = 1;
    slot.fire = [&] {
        if (++ticks == 3) {
            started = loop.since();
            QTimer::singleShot(5ms, Qt::PreciseTimer, [&] { timedOut = loop.since(); });
        }
        if (ticks == 40)
            QCoreApplication::exit(0);
    };
    loop.clock->start(slot, 10);
    Limit limit(3000ms);
    EXPECT_EQ(loop.platform.exec(), 0);
    loop.clock->forget(slot);
    ASSERT_GE(started.count(), 0);
    EXPECT_GE(timedOut.count(), started.count() + 5);
    // At most the trusted time late, with a busy machine's margin, where the ticks go on
    // for 370 ms more.
    EXPECT_LT(timedOut.count(), started.count() + 5 + 50 + 60);
}

// Two timers started a fraction of a millisecond apart, with one interval: each tick of
// the first waits for the second's, so that one wake-up serves both, and neither comes
// before its deadline. A third, started milliseconds later, is not waited for every time.
TEST(QtLoop, TicksAFractionOfAMillisecondApartShareAWakeUp)
{
    TimedLoop loop;
    using Clock = TimedLoop::Clock;
    constexpr int kTicks = 6;
    constexpr auto kInterval = 30ms;
    struct Timer {
        Clock::time_point started;
        std::vector<Clock::time_point> ticks;
        std::vector<int> passes;
        TimerSlot slot;
    };
    Timer timers[3];
    auto startAfter = [&](Timer& timer, uint64_t order, std::chrono::microseconds after) {
        const auto at = Clock::now() + after;
        while (Clock::now() < at) {
        }
        timer.slot.order = order;
        timer.slot.fire = [&log = loop.log, &timer, last = order == 3] {
            timer.ticks.push_back(Clock::now());
            timer.passes.push_back(log.ended);
            if (last && timer.ticks.size() == kTicks)
                QCoreApplication::exit(0);
        };
        timer.started = Clock::now();
        loop.clock->start(timer.slot, int32_t(kInterval.count()));
    };
    startAfter(timers[0], 1, 0us);
    startAfter(timers[1], 2, 600us);
    startAfter(timers[2], 3, 3000us);
    Limit limit(3000ms);
    EXPECT_EQ(loop.platform.exec(), 0);
    for (Timer& timer : timers)
        loop.clock->forget(timer.slot);
    ASSERT_GE(timers[0].ticks.size(), size_t(kTicks));
    ASSERT_GE(timers[1].ticks.size(), size_t(kTicks));
    int alone = 0;
    for (size_t k = 0; k < kTicks; ++k) {
        // The second started after the first: no earlier than its deadline is no earlier
        // than either's.
        EXPECT_GE(timers[0].ticks[k], timers[1].started + kInterval * int(k + 1)) << "tick " << k;
        EXPECT_EQ(timers[0].passes[k], timers[1].passes[k]) << "tick " << k;
        alone += timers[2].passes[k] != timers[1].passes[k];
    }
    EXPECT_GT(alone, 0);
}

// Counts its ticks; its first tick opens a box, which a tick closes once the other
// timer has ticked five times in the box's loop.
class Boxed final : public rt::Form {
public:
    Boxed()
        : rt::Form({ .BorderStyle = 0, .ShowInTaskbar = false, .ClientWidth = 1500, .ClientHeight = 1500 })
        , Opener(*this, { .Interval = 20, .Enabled = true })
        , Counter(*this, { .Interval = 10, .Enabled = true })
    {
        Opener.on_timer = [this] {
            Opener.Enabled = false;
            boxed = true;
            rt::MsgBox(u"Encore", 0, u"Boîte");
            boxed = false;
            QCoreApplication::exit(0);
        };
        Counter.on_timer = [this] {
            if (boxed && ++inBox == 5)
                if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                    box->accept();
        };
    }
    rt::Timer Opener;
    rt::Timer Counter;
    bool boxed = false;
    int inBox = 0;
};

TEST(QtLoop, TicksGoOnInAMessageBoxsLoop)
{
    rt::Host host({});
    std::shared_ptr<Boxed> form;
    host.dispatch([&] {
        form = rt::New<Boxed>();
        form->Show(); // loaded: its timers run
    });
    Limit limit(3000ms);
    EXPECT_EQ(host.exec(), 0);
    EXPECT_EQ(form->inBox, 5);
    EXPECT_FALSE(form->boxed);
    host.dispatch([&] { form->Hide(); });
}

}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) {
        std::fputs("test_qt_loop needs an X display\n", stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
