#pragma once

// The run time on the fake back end, for the rules' own tests.

#include "runtime/core/runtime.h"
#include "runtime/testing/fake/platform.h"
#include "runtime/testing/manual_clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

namespace fake {

// The manual clock, which also tells which timers run on it: a tick the program's end
// should have stopped may reach no handler, so only the clock shows that it still runs.
class Clock final : public rt::detail::Clock {
public:
    void start(rt::detail::TimerSlot& slot, int32_t interval) override
    {
        m_running.insert(&slot);
        m_clock.start(slot, interval);
    }
    void stop(rt::detail::TimerSlot& slot) override
    {
        m_running.erase(&slot);
        m_clock.stop(slot);
    }
    void forget(rt::detail::TimerSlot& slot) override
    {
        m_running.erase(&slot);
        m_clock.forget(slot);
    }
    void advance(int64_t milliseconds, const std::function<bool()>& halted) { m_clock.advance(milliseconds, halted); }
    std::size_t running() const { return m_running.size(); }

private:
    rt::detail::ManualClock m_clock;
    std::unordered_set<rt::detail::TimerSlot*> m_running;
};

// The run time on the fake platform, with a manual clock and scripted random numbers.
class Program {
public:
    explicit Program(Desktop desktop = {}, std::vector<float> random = {});
    ~Program();

    Platform& platform;
    Clock& clock;
    int draws = 0;

    void start(std::shared_ptr<rt::Form> form) { m_runtime->start(std::move(form)); }
    void advance(int64_t milliseconds);
    rt::detail::Runtime& runtime() { return *m_runtime; }

private:
    Program(std::vector<float> random, std::unique_ptr<Platform> platform, std::unique_ptr<Clock> clock);
    std::unique_ptr<rt::detail::Runtime> m_runtime;
};

}
