#pragma once

// What the benchmarks and their floors share without a platform: the floors' random
// sequence and the report of each window's achieved tick rate.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// The same generator as the layer's default one.
class Random {
public:
    double next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return double(z >> 40) / 16777216.0;
    }

private:
    uint64_t m_state = 0x9E3779B97F4A7C15ull;
};

// Prints the median and worst error of each window's mean tick interval, over the ticks
// inside [from, to], against its nominal interval. Windows has name, nominalMs, ticks.
template <typename Windows, typename TimePoint>
void printTickErrors(const Windows& windows, TimePoint from, TimePoint to)
{
    std::vector<double> errors;
    double worst = 0;
    std::string worstName;
    for (const auto& window : windows) {
        std::vector<TimePoint> inside;
        for (TimePoint t : window.ticks)
            if (t >= from && t <= to)
                inside.push_back(t);
        if (inside.size() < 2)
            continue;
        const double mean = std::chrono::duration<double, std::milli>(inside.back() - inside.front()).count()
            / double(inside.size() - 1);
        const double error = 100 * (mean - window.nominalMs) / window.nominalMs;
        errors.push_back(std::fabs(error));
        if (std::fabs(error) > std::fabs(worst)) {
            worst = error;
            worstName = window.name;
        }
    }
    std::sort(errors.begin(), errors.end());
    if (!errors.empty())
        std::printf("tick interval error over %zu windows: median %.3f%%, worst %+.3f%% (%s); %td beyond 1%%\n",
            errors.size(), errors[errors.size() / 2], worst, worstName.c_str(),
            errors.end() - std::upper_bound(errors.begin(), errors.end(), 1.0));
}

} // namespace bench
