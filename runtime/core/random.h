#pragma once

// Where Rnd's numbers come from.

#include <cstdint>

namespace rt::detail {

// A source of Rnd's numbers.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual float next() = 0;
};

// The default generator: a fixed-seed 64-bit generator, 24 bits a draw.
class DefaultRandom final : public RandomSource {
public:
    float next() override;

private:
    uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

}
