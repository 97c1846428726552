// The sprite benchmark of the Windows program: the program's own sprite classes through
// the layer's Win32 back end, as the launch makes them, for a number of seconds. Prints
// every window's achieved tick rate, the moves per second, this process's CPU and
// memory. tools/bench-windows.sh runs it under Wine on a private desktop and adds what
// only Linux sees: Wine's server, the X server, the process's resident memory.
//
//   morvaline_bench.exe [penguins loukoums seconds [warm-up seconds]]   (default 50 50 20 2)

#include "bench/ticks.h"
#include "runtime/host.h"
#include "sprites/fimage.h"
#include "sprites/fimage2.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double warmUpSeconds = 2;

struct Window {
    std::string name;
    int32_t nominalMs = 0;
    std::vector<Clock::time_point> ticks;
};

double cpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    auto seconds = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7; };
    return seconds(kernel) + seconds(user);
}

// The measuring window: ends the warm-up, then the run, on the layer's own timers.
class Stopwatch final : public rt::Form {
public:
    Stopwatch()
        : rt::Form({ .BorderStyle = 0, .ShowInTaskbar = false, .ClientWidth = 15, .ClientHeight = 15 })
        , Timer(*this, { .Interval = 0, .Enabled = true })
    {
    }
    rt::Timer Timer;
};

template <class F>
void launch(std::vector<Window>& windows, uint64_t& moves, const char* name, int i, int32_t interval)
{
    auto form = rt::New<F>();
    Window& window = windows.emplace_back();
    window.name = std::string(name) + "#" + std::to_string(i);
    window.nominalMs = interval;
    // Counted before the program's own handler runs, as the tick reaches it.
    form->Timer.on_timer = [handler = std::move(form->Timer.on_timer), &window, &moves] {
        ++moves;
        window.ticks.push_back(Clock::now());
        handler();
    };
    form->Timer.Interval = interval;
}

}

int main(int argc, char** argv)
{
    int penguins = 50, loukoums = 50, seconds = 20;
    if (argc >= 4) {
        penguins = std::atoi(argv[1]);
        loukoums = std::atoi(argv[2]);
        seconds = std::atoi(argv[3]);
    }
    if (argc >= 5)
        warmUpSeconds = std::atof(argv[4]);
    std::vector<Window> windows;
    windows.reserve(size_t(penguins + loukoums));
    uint64_t moves = 0, movesAtStart = 0;
    double cpuAtStart = 0, cpu = 0;
    Clock::time_point start, end;
    PROCESS_MEMORY_COUNTERS memory {};
    rt::Host runtime({});
    auto stopwatch = rt::New<Stopwatch>();
    bool warm = false;
    runtime.dispatch([&] {
        for (int i = 1; i <= penguins; ++i)
            launch<FImage>(windows, moves, "FImage", i, 100 * i + 1000);
        for (int i = 1; i <= loukoums; ++i)
            launch<FImage2>(windows, moves, "FImage2", i, 10 * i + 10);
        stopwatch->Timer.on_timer = [&] {
            if (!warm) {
                warm = true;
                start = Clock::now();
                movesAtStart = moves;
                cpuAtStart = cpuSeconds();
                std::printf("measuring\n");
                std::fflush(stdout);
                stopwatch->Timer.Interval = seconds * 1000;
                return;
            }
            end = Clock::now();
            cpu = cpuSeconds() - cpuAtStart;
            K32GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
            rt::End();
        };
        stopwatch->Timer.Interval = int32_t(warmUpSeconds * 1000);
    });
    runtime.exec();

    const double wall = std::chrono::duration<double>(end - start).count();
    std::printf("Windows back end: %d + %d sprites, %.1f s measured after %.0f s of warm-up\n", penguins, loukoums,
        wall, warmUpSeconds);
    std::printf("moves/s %.0f\n", double(moves - movesAtStart) / wall);
    std::printf("process CPU %.1f%% of a core\n", 100 * cpu / wall);
    std::printf("working set %.1f MiB, peak %.1f MiB; private %.1f MiB\n", memory.WorkingSetSize / 1048576.0,
        memory.PeakWorkingSetSize / 1048576.0, memory.PagefileUsage / 1048576.0);
    bench::printTickErrors(windows, start, end);
    return 0;
}
