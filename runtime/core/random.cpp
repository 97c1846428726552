// The default source of Rnd's numbers.

#include "runtime/core/random.h"

namespace rt::detail {

float DefaultRandom::next()
{
    // splitmix64; the top 24 bits make a single-precision value in [0, 1) exactly.
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return float(z >> 40) * (1.0f / 16777216.0f);
}

}
