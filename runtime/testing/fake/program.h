#pragma once

// The run time on the fake back end, for the rules' own tests.

#include "runtime/core/runtime.h"
#include "runtime/testing/fake/platform.h"
#include "runtime/testing/manual_clock.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fake {

// The run time on the fake platform, with a manual clock and scripted random numbers.
class Program {
public:
    explicit Program(Desktop desktop = {}, std::vector<float> random = {});
    ~Program();

    Platform& platform;
    rt::detail::ManualClock& clock;
    int draws = 0;

    void start(std::shared_ptr<rt::Form> form) { m_runtime->start(std::move(form)); }
    void advance(int64_t milliseconds);
    rt::detail::Runtime& runtime() { return *m_runtime; }

private:
    Program(
        std::vector<float> random, std::unique_ptr<Platform> platform, std::unique_ptr<rt::detail::ManualClock> clock);
    std::unique_ptr<rt::detail::Runtime> m_runtime;
};

}
