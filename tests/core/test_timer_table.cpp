// The timer table of the layer's clocks: which tick fires first, and the grid of
// deadlines. Plain C++: the same test on every build.

#include "runtime/core/timer_table.h"
#include "runtime/testing/manual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using rt::detail::ManualClock;
using rt::detail::TimerSlot;
using rt::detail::TimerTable;

namespace {

TEST(TimerTable, FiresEarliestFirstAndTiesInCreationOrder)
{
    TimerTable table;
    std::string fired;
    auto a = table.add([&] { fired += 'a'; });
    auto b = table.add([&] { fired += 'b'; });
    auto c = table.add([&] { fired += 'c'; });
    // Started in another order than made: creation breaks the tie.
    table.start(c, 0, 20);
    table.start(a, 0, 30);
    table.start(b, 0, 20);
    EXPECT_EQ(table.next(), 20);
    while (table.fireOne(60)) {
    }
    // Each once: a late tick does not bring the ones it missed.
    EXPECT_EQ(fired, "bca");
    EXPECT_EQ(table.next(), 80);
}

TEST(TimerTable, TiesGoByTheCreationOrderGivenWhateverTheOrderOfAdding)
{
    TimerTable table;
    std::string fired;
    auto late = table.add([&] { fired += 'l'; }, 7);
    auto early = table.add([&] { fired += 'e'; }, 3);
    auto after = table.add([&] { fired += 'a'; });
    for (auto id : { late, early, after })
        table.start(id, 0, 10);
    while (table.fireOne(10)) {
    }
    EXPECT_EQ(fired, "ela");
}

// A timer that has just fired and gone back in line still goes before a later-made one
// due at the same instant, whichever was queued first.
TEST(TimerTable, TiesGoByCreationOrderAfterEveryTick)
{
    TimerTable table;
    std::string fired;
    auto fast = table.add([&] { fired += 'f'; });
    auto slow = table.add([&] { fired += 's'; });
    auto odd = table.add([&] { fired += 'o'; });
    table.start(odd, 0, 15);
    table.start(slow, 0, 20);
    table.start(fast, 0, 10);
    for (int64_t now = 5; now <= 60; now += 5) {
        while (table.fireOne(now)) {
        }
        fired += '.';
    }
    EXPECT_EQ(fired, ".f.o.fs..fo..fs.o.f..fso.");
}

TEST(TimerTable, KeepsEachTimerOnItsGridWhateverTheLateness)
{
    struct Case {
        int64_t firedAt;
        int64_t nextDue;
    };
    // Started at 100 with an interval of 20: due at 120, 140, 160...
    const Case cases[] = { { 120, 140 }, { 125, 140 }, { 139, 140 }, { 140, 160 }, { 195, 200 }, { 1000, 1020 } };
    for (const Case& c : cases) {
        TimerTable table;
        int count = 0;
        auto id = table.add([&] { ++count; });
        table.start(id, 100, 20);
        EXPECT_FALSE(table.fireOne(119));
        EXPECT_TRUE(table.fireOne(c.firedAt));
        EXPECT_FALSE(table.fireOne(c.firedAt)) << "fired at " << c.firedAt;
        EXPECT_EQ(count, 1);
        EXPECT_EQ(table.next(), c.nextDue) << "fired at " << c.firedAt;
    }
}

TEST(TimerTable, LetsAHandlerChangeAnyTimerItsOwnIncluded)
{
    TimerTable table;
    std::vector<std::string> fired;
    TimerTable::Id self = 0, other = 0, added = 0;
    self = table.add([&] {
        fired.push_back("self");
        table.remove(self);
        table.stop(other);
        added = table.add([&] { fired.push_back("added"); });
        table.start(added, 10, 5);
    });
    other = table.add([&] { fired.push_back("other"); });
    table.start(self, 0, 10);
    table.start(other, 0, 10);
    while (table.fireOne(10)) {
    }
    EXPECT_EQ(fired, std::vector<std::string>({ "self" }));
    EXPECT_FALSE(table.active(self));
    EXPECT_FALSE(table.active(other));
    EXPECT_TRUE(table.active(added));
    EXPECT_EQ(table.next(), 15);
}

// In one pass, a handler removes one due timer and starts another again: the removed
// one never fires, the restarted one waits for its new deadline.
TEST(TimerTable, ATimerRemovedOrRestartedDuringAPassKeepsToItsNewState)
{
    TimerTable table;
    std::string fired;
    TimerTable::Id first = 0, removed = 0, restarted = 0, last = 0;
    first = table.add([&] {
        if (fired.empty()) {
            table.remove(removed);
            table.start(restarted, 10, 10);
        }
        fired += 'f';
    });
    removed = table.add([&] { fired += 'x'; });
    restarted = table.add([&] { fired += 'r'; });
    last = table.add([&] { fired += 'l'; });
    for (auto id : { first, removed, restarted, last })
        table.start(id, 0, 10);
    while (table.fireOne(10)) {
    }
    EXPECT_EQ(fired, "fl");
    EXPECT_FALSE(table.active(removed));
    EXPECT_EQ(table.next(), 20);
    fired.clear();
    while (table.fireOne(20)) {
    }
    EXPECT_EQ(fired, "frl");
}

// A handler whose box's loop fires its timer again, and the inner call removes it: both
// calls run to their end from the table's own handler, and the timer is gone after.
TEST(TimerTable, AHandlerRunningTwiceAtOnceMayRemoveItsOwnTimer)
{
    TimerTable table;
    std::string fired;
    int depth = 0;
    TimerTable::Id self = 0;
    self = table.add([&table, &fired, &depth, &self] {
        ++depth;
        if (depth == 1)
            table.fireOne(20);
        else
            table.remove(self);
        fired += char('0' + depth);
        --depth;
    });
    table.start(self, 0, 10);
    EXPECT_TRUE(table.fireOne(10));
    EXPECT_EQ(fired, "21");
    EXPECT_FALSE(table.active(self));
    table.start(self, 20, 10);
    EXPECT_FALSE(table.active(self)) << "a removed timer cannot be started again";
    EXPECT_EQ(table.next(), TimerTable::kNever);
}

// One pass on a clock where each tick takes 10: it fires the due ticks until the budget is
// spent, and says whether some were still due then.
TEST(TimerTable, APassFiresTheDueTicksWithinItsBudget)
{
    struct Case {
        int due;
        int64_t budget;
        int fired;
        int64_t end;
        bool behind;
    };
    for (const Case c : {
             Case { 0, 25, 0, 0, false },
             Case { 5, 100, 5, 50, false },
             Case { 5, 25, 3, 30, true },
             // Spent with the last due tick: nothing is left behind.
             Case { 3, 25, 3, 30, false },
         }) {
        TimerTable table;
        int64_t clock = 0;
        int fired = 0;
        // Each due at 0, once in the pass.
        for (int i = 0; i < c.due; ++i)
            table.start(table.add([&] {
                ++fired;
                clock += 10;
            }),
                -1000, 1000);
        const TimerTable::Pass pass = table.fireDue([&] { return clock; }, c.budget);
        const std::string what = std::to_string(c.due) + " due, budget " + std::to_string(c.budget);
        EXPECT_EQ(fired, c.fired) << what;
        EXPECT_EQ(pass.end, c.end) << what;
        EXPECT_EQ(pass.behind, c.behind) << what;
    }
}

TEST(TimerTable, RestartsOneIntervalFromNowAndIgnoresAZeroInterval)
{
    TimerTable table;
    auto id = table.add(nullptr);
    table.start(id, 0, 0);
    EXPECT_FALSE(table.active(id));
    EXPECT_EQ(table.next(), TimerTable::kNever);
    table.start(id, 0, 20);
    table.start(id, 7, 20);
    EXPECT_EQ(table.next(), 27);
    table.stop(id);
    EXPECT_EQ(table.next(), TimerTable::kNever);
}

// A removed timer's slot serves the next timer made; the old id reaches neither.
TEST(TimerTable, AnIdOfARemovedTimerNeverReachesTheTimerMadeAfterIt)
{
    TimerTable table;
    std::string fired;
    auto old = table.add([&] { fired += 'o'; });
    table.start(old, 0, 10);
    table.remove(old);
    auto made = table.add([&] { fired += 'm'; });
    EXPECT_NE(made, old);
    table.start(old, 0, 5);
    EXPECT_FALSE(table.active(made));
    table.start(made, 0, 10);
    table.stop(old);
    table.remove(old);
    EXPECT_TRUE(table.active(made));
    EXPECT_FALSE(table.active(old));
    while (table.fireOne(10)) {
    }
    EXPECT_EQ(fired, "m");
}

// Random starts, stops, removals and additions on many timers: the table fires what a
// plain list of every timer, scanned for the earliest, fires, in the same order, and
// finds the same latest deadline by a limit.
TEST(TimerTable, FiresAsAScanOfEveryTimerWouldThroughAnyChanges)
{
    struct Model {
        TimerTable::Id id;
        uint64_t created;
        bool live = true;
        bool active = false;
        int64_t interval = 0;
        int64_t due = 0;
    };
    uint64_t seed = 12345;
    auto draw = [&](uint64_t range) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return (seed >> 33) % range;
    };
    TimerTable table;
    std::vector<Model> model;
    std::vector<size_t> fired, expected;
    auto add = [&] {
        const size_t index = model.size();
        // Creation orders given out of the order of adding, with ties.
        const uint64_t created = draw(40);
        model.push_back({ table.add([&fired, index] { fired.push_back(index); }, created), created });
    };
    for (int i = 0; i < 30; ++i)
        add();
    int64_t now = 0;
    for (int step = 0; step < 3000; ++step) {
        Model& m = model[draw(model.size())];
        switch (draw(6)) {
        case 0:
        case 1: {
            const int64_t interval = int64_t(1 + draw(50));
            table.start(m.id, now, interval);
            if (m.live) {
                m.active = true;
                m.interval = interval;
                m.due = now + interval;
            }
            break;
        }
        case 2:
            table.stop(m.id);
            m.active = false;
            break;
        case 3:
            table.remove(m.id);
            m.live = m.active = false;
            break;
        case 4:
            add();
            break;
        default: {
            now += int64_t(draw(30));
            for (;;) {
                // The earliest due, ties by creation, then by adding.
                Model* first = nullptr;
                for (Model& c : model)
                    if (c.active && c.due <= now
                        && (!first || c.due < first->due || (c.due == first->due && c.created < first->created)))
                        first = &c;
                if (!first)
                    break;
                expected.push_back(size_t(first - model.data()));
                first->due += first->interval * ((now - first->due) / first->interval + 1);
            }
            while (table.fireOne(now)) {
            }
            ASSERT_EQ(fired, expected) << "at step " << step;
            int64_t next = TimerTable::kNever;
            for (const Model& c : model)
                if (c.active)
                    next = std::min(next, c.due);
            ASSERT_EQ(table.next(), next) << "at step " << step;
            // The latest deadline by a limit, as a loop gathering near ticks asks it.
            const int64_t limit = now + int64_t(draw(40));
            int64_t latest = TimerTable::kNever;
            for (const Model& c : model)
                if (c.active && c.due <= limit)
                    latest = latest == TimerTable::kNever ? c.due : std::max(latest, c.due);
            ASSERT_EQ(table.latestBy(limit), latest) << "at step " << step;
        }
        }
    }
    EXPECT_GT(fired.size(), 1000u);
}

// The manual clock fires every tick it passes, in time order, ties in the order its
// slots were made, not the order they were started.
TEST(ManualClock, FiresEveryTickItPassesTiesInTheSlotsCreationOrder)
{
    ManualClock clock;
    std::string fired;
    TimerSlot a, b;
    a.order = 1;
    b.order = 2;
    a.fire = [&] { fired += 'a'; };
    b.fire = [&] { fired += 'b'; };
    clock.start(b, 20);
    clock.start(a, 10);
    clock.advance(40, [] { return false; });
    EXPECT_EQ(fired, "aabaab");
    EXPECT_EQ(clock.now(), 40);
    fired.clear();
    clock.forget(a);
    clock.advance(25, [] { return false; });
    EXPECT_EQ(fired, "b");
    EXPECT_EQ(clock.now(), 65);
}

}
