#pragma once

// What both sides of the sprite benchmark measure, the same way: CPU of this process and
// of the X server, memory, each window's ticks, the X requests and the writes to the X
// socket that carry them, and the wake-ups of the loop's thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

using SteadyClock = std::chrono::steady_clock;

struct Args {
    int penguins = 50;
    int loukoums = 50;
    int seconds = 20;
    bool widgets = false; // ours only: sprites as Qt widgets
};

// N M T from the command line; false with a message on stderr when they are not usable.
bool parseArgs(int argc, char** argv, int first, Args& args);

constexpr double kWarmUpSeconds = 1.0;

// User + system CPU seconds of this process, every thread included.
double selfCpuSeconds();

// The process serving $DISPLAY on this machine, found by its command line.
struct XServer {
    int pid = 0;
    std::string name;
};
std::optional<XServer> findXServer(const char* display);

// CPU seconds of any process, all its threads, or a negative value once it is gone.
double processCpuSeconds(int pid);

// The X connection's socket, whose writes every side counts: set once it is open.
void countWritesTo(int fd);
uint64_t socketWrites();

// Times this thread went to sleep and woke (its voluntary context switches).
uint64_t threadWakeUps();

// VmRSS and VmHWM of this process, in KiB.
struct Memory {
    long rssKiB = 0;
    long hwmKiB = 0;
};
Memory selfMemory();

// Tick times of one window, kept from the first tick on.
struct Window {
    std::string name; // e.g. "FImage2#3"
    double nominalMs = 0;
    std::vector<SteadyClock::time_point> ticks;
};

// The CPU and move counters between the end of the warm-up and the end of the run.
class Meter {
public:
    // requests reads how many X requests the side has made so far.
    Meter(std::optional<XServer> server, std::function<uint64_t()> requests);
    void begin(uint64_t moves, uint64_t pointerMoves);
    void end(uint64_t moves, uint64_t pointerMoves);

    double seconds = 0;
    double clientCpu = 0; // seconds
    double serverCpu = -1; // seconds, negative when unknown
    uint64_t moves = 0;
    uint64_t pointerMoves = 0;
    uint64_t xRequests = 0;
    uint64_t xWrites = 0;
    uint64_t wakeUps = 0;

private:
    std::optional<XServer> m_server;
    std::function<uint64_t()> m_requests;
    uint64_t m_requestsStart = 0;
    uint64_t m_writesStart = 0;
    uint64_t m_wakeUpsStart = 0;
    SteadyClock::time_point m_wall;
    double m_client = 0;
    double m_serverStart = -1;
    uint64_t m_moves = 0;
    uint64_t m_pointer = 0;
};

// One side's figures, as printed and as passed from the floor to the benchmark.
struct Result {
    double seconds = 0;
    double clientCpu = 0;
    double serverCpu = -1;
    uint64_t moves = 0;
    uint64_t pointerMoves = 0;
    uint64_t xRequests = 0;
    uint64_t xWrites = 0; // system calls writing to the X socket
    uint64_t wakeUps = 0; // of the thread that runs the loop
    long rssKiB = 0;
    long hwmKiB = 0;
    int ratedWindows = 0; // windows with two ticks or more
    double medianError = 0; // |achieved - nominal| / nominal
    double worstError = 0; // signed: positive means slower than nominal
    std::string worstWindow = "-";
    double worstAchievedMs = 0;
    double worstNominalMs = 0;
};

Result summarise(const Meter& meter, const Memory& memory, const std::vector<Window>& windows);

std::string serialise(const Result& result);
std::optional<Result> deserialise(const std::string& line);

// The table: one column per side, and their ratio when both are there.
void printTable(
    const Args& args, const std::optional<XServer>& server, const std::vector<std::pair<std::string, Result>>& sides);

}
