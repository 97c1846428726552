// The random sources of the test face: a scripted sequence and the default one, counted.

#include "runtime/testing/random_sources.h"

#include "runtime/error.h"

namespace rt::detail {

ScriptedRandom::ScriptedRandom(std::vector<float> values, int& draws)
    : m_values(values.begin(), values.end())
    , m_draws(draws)
{
}

float ScriptedRandom::next()
{
    ++m_draws;
    if (m_values.empty())
        Raise(ErrorCode::InvalidCall);
    float value = m_values.front();
    m_values.pop_front();
    return value;
}

float CountingRandom::next()
{
    ++m_draws;
    return m_inner.next();
}

}
