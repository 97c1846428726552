#pragma once

// The random sources of the test face, the same on every back end: a scripted sequence
// and the default one, both counting their draws.

#include "runtime/core/random.h"

#include <deque>
#include <vector>

namespace rt::detail {

// Returns the values in order, then raises an error: the test drew more than it scripted.
class ScriptedRandom final : public RandomSource {
public:
    ScriptedRandom(std::vector<float> values, int& draws);
    float next() override;

private:
    std::deque<float> m_values;
    int& m_draws;
};

class CountingRandom final : public RandomSource {
public:
    explicit CountingRandom(int& draws)
        : m_draws(draws)
    {
    }
    float next() override;

private:
    DefaultRandom m_inner;
    int& m_draws;
};

}
