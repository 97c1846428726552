// The run time on the fake back end, with a manual clock and scripted or counted random numbers.

#include "runtime/testing/fake/program.h"

#include "runtime/testing/random_sources.h"

namespace fake {

// Makes the fake platform and clock here, so that the private constructor can bind its references
// to them before they are given away.
Program::Program(Desktop desktop, std::vector<float> random)
    : Program(std::move(random), std::make_unique<Platform>(desktop), std::make_unique<Clock>())
{
}

// Moving a unique_ptr leaves its object in place, so both references stay good for as long as the
// runtime keeps what it is given.
Program::Program(std::vector<float> random, std::unique_ptr<Platform> ownPlatform, std::unique_ptr<Clock> ownClock)
    : platform(*ownPlatform)
    , clock(*ownClock)
{
    std::unique_ptr<rt::detail::RandomSource> source;
    if (random.empty())
        source = std::make_unique<rt::detail::CountingRandom>(draws);
    else
        source = std::make_unique<rt::detail::ScriptedRandom>(std::move(random), draws);
    m_runtime = std::make_unique<rt::detail::Runtime>(rt::detail::Runtime::Options {
        .platform = std::move(ownPlatform),
        .clock = std::move(ownClock),
        .random = std::move(source),
    });
}

Program::~Program() = default;

// The clock asks ended() before each tick: a tick that ends the program is the last to fire.
void Program::advance(int64_t milliseconds)
{
    clock.advance(milliseconds, [this] { return m_runtime->ended(); });
}

}
