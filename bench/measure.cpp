/*
 * Measures what moving sprites costs a client and its X server, and reports it as text. The caller
 * names the X connection with countWritesTo(), brackets the run with Meter::begin() and end(),
 * which subtract running totals, then hands the meter, memory and tick times to summarise(). The
 * Result goes to printTable(), or through serialise() and deserialise() as one line of text. The
 * write counter is shared by the whole process and fed by the writev defined here, while wake-ups
 * are read for the calling thread, so begin() and end() belong on the same thread.
 */
#include "measure.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
std::atomic<int> g_counted { -1 };
// Grows for the life of the process; readers take differences.
std::atomic<uint64_t> g_writes { 0 };
}

// Both sides' X libraries write their requests with writev (libxcb, under Xlib too):
// this one, exported by the benchmark's executables, counts those to the X socket.
extern "C" ssize_t writev(int fd, const iovec* vectors, int count)
{
    // The test for fd >= 0 keeps a call with -1 from matching the initial value. Relaxed order is
    // enough, as no other data is published through these counters.
    if (fd >= 0 && fd == g_counted.load(std::memory_order_relaxed))
        g_writes.fetch_add(1, std::memory_order_relaxed);
    // The system call is made directly because this definition takes the place of the C library's
    // writev; syscall() likewise returns -1 and sets errno on failure.
    return ssize_t(syscall(SYS_writev, fd, vectors, count));
}

namespace bench {

void countWritesTo(int fd)
{
    g_counted.store(fd, std::memory_order_relaxed);
}

uint64_t socketWrites()
{
    return g_writes.load(std::memory_order_relaxed);
}

// Counts the times the calling thread gave up the processor of its own accord, as it does when it
// sleeps or waits, or gives 0 if the status cannot be read.
uint64_t threadWakeUps()
{
    std::ifstream in("/proc/thread-self/status");
    std::string key;
    uint64_t value = 0;
    while (in >> key) {
        if (key == "voluntary_ctxt_switches:") {
            in >> value;
            break;
        }
        in.ignore(1 << 20, '\n');
    }
    return value;
}

// Reads up to three numbers from argv[first] on; those left out keep the values args came with.
// After "10 20" the seconds are unchanged. A failure prints its reason, and fields read before it
// stay written.
bool parseArgs(int argc, char** argv, int first, Args& args)
{
    int* fields[] = { &args.penguins, &args.loukoums, &args.seconds };
    const char* names[] = { "penguins", "loukoums", "seconds" };
    for (int i = 0; i < 3 && first + i < argc; ++i) {
        char* end = nullptr;
        long value = std::strtol(argv[first + i], &end, 10);
        // An empty argument leaves end at the start, and "5x" leaves it on the x. The upper limit
        // also catches overflow, which strtol reports as LONG_MAX, and keeps the value within an
        // int.
        if (end == argv[first + i] || *end != '\0' || value < 0 || value > 100000) {
            std::fprintf(stderr, "The number of %s must be a whole number, not \"%s\".\n", names[i], argv[first + i]);
            return false;
        }
        *fields[i] = int(value);
    }
    if (argc > first + 3) {
        std::fprintf(stderr, "Usage: %s [penguins loukoums seconds], e.g. 50 50 20.\n", argv[0]);
        return false;
    }
    if (args.seconds < 2) {
        std::fprintf(stderr, "The run must last at least 2 seconds: the first one is a warm-up.\n");
        return false;
    }
    return true;
}

double selfCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

namespace {

// The kernel ends each argument with a zero byte, so splitting there keeps spaces inside
// arguments. A kernel thread, or a process that has gone, gives an empty list.
std::vector<std::string> commandLine(const std::filesystem::path& proc)
{
    std::ifstream in(proc / "cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

bool isXServerName(const std::string& name)
{
    static const char* const known[]
        = { "X", "Xorg", "Xvfb", "Xwayland", "Xephyr", "Xnest", "Xvnc", "Xtigervnc", "Xtightvnc", "Xdummy", "Xquartz" };
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return name == k; });
}

}

// Finds the local server process for a display name by looking through /proc for a known server
// name with a matching display argument. ":1.0" gives an empty host, the number 1 and the argument
// ":1" to look for. No process found, or a name that cannot be read, gives nullopt.
std::optional<XServer> findXServer(const char* display)
{
    if (!display)
        return std::nullopt;
    std::string text = display;
    size_t colon = text.rfind(':');
    if (colon == std::string::npos)
        return std::nullopt;
    std::string host = text.substr(0, colon);
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    // A server on another machine has no process here.
    if (!host.empty() && host != "unix" && host != "localhost" && host != "127.0.0.1" && host != name
        && host.find('/') == std::string::npos)
        return std::nullopt;
    std::string number = text.substr(colon + 1);
    // Drops the screen: "0.1" becomes "0". Without a dot, find gives npos and the text stays
    // whole.
    number = number.substr(0, number.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const std::string wanted = ":" + number;

    // A fallback, returned after the whole search, so a server that names the display outright
    // wins whatever the order of /proc.
    std::optional<XServer> implicitZero;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::vector<std::string> args = commandLine(entry.path());
        if (args.empty())
            continue;
        std::string base = std::filesystem::path(args[0]).filename().string();
        if (!isXServerName(base))
            continue;
        bool anyDisplay = false;
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == wanted)
                return XServer { std::stoi(pid), base };
            if (args[i].size() > 1 && args[i][0] == ':' && std::isdigit(static_cast<unsigned char>(args[i][1])))
                anyDisplay = true;
        }
        // A server started without a display argument serves :0.
        if (!anyDisplay && number == "0" && !implicitZero)
            implicitZero = XServer { std::stoi(pid), base };
    }
    return implicitZero;
}

// Processor time used so far by another process, in seconds, or -1 if it cannot be read. Meter
// treats a negative value as unknown.
double processCpuSeconds(int pid)
{
    // The scheduler's nanosecond run times, summed over the threads; the tick-based
    // counters of stat are 10 ms coarse.
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    double total = 0;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator(proc / "task", error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (in >> ns) {
            total += double(ns) * 1e-9;
            any = true;
        }
    }
    if (any)
        return total;
    std::ifstream in(proc / "stat");
    std::string line;
    if (!std::getline(in, line))
        return -1;
    // The name in parentheses may itself hold spaces and brackets, so the fields are counted from
    // the last one; close + 2 steps over it and the space to the state.
    size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // After the name: state is field 3, utime 14, stime 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoull(field);
        if (i == 15)
            stime = std::stoull(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

Memory selfMemory()
{
    Memory memory;
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:")
            in >> memory.rssKiB;
        else if (key == "VmHWM:")
            in >> memory.hwmKiB;
        in.ignore(1 << 20, '\n');
    }
    return memory;
}

Meter::Meter(std::optional<XServer> server, std::function<uint64_t()> requests)
    : m_server(std::move(server))
    , m_requests(std::move(requests))
{
}

// Keeps the starting totals, against which end() takes its differences, so the callers' counters
// need no reset.
void Meter::begin(uint64_t moveCount, uint64_t pointerCount)
{
    m_wall = SteadyClock::now();
    m_client = selfCpuSeconds();
    m_serverStart = m_server ? processCpuSeconds(m_server->pid) : -1;
    m_moves = moveCount;
    m_pointer = pointerCount;
    m_requestsStart = m_requests ? m_requests() : 0;
    m_writesStart = socketWrites();
    m_wakeUpsStart = threadWakeUps();
}

void Meter::end(uint64_t moveCount, uint64_t pointerCount)
{
    seconds = std::chrono::duration<double>(SteadyClock::now() - m_wall).count();
    clientCpu = selfCpuSeconds() - m_client;
    double server = m_server ? processCpuSeconds(m_server->pid) : -1;
    // Both readings must have worked: if the server went away in between, the difference would
    // mean nothing, and -1 marks it as unknown.
    serverCpu = (m_serverStart >= 0 && server >= 0) ? server - m_serverStart : -1;
    moves = moveCount - m_moves;
    pointerMoves = pointerCount - m_pointer;
    xRequests = m_requests ? m_requests() - m_requestsStart : 0;
    xWrites = socketWrites() - m_writesStart;
    wakeUps = threadWakeUps() - m_wakeUpsStart;
}

// Copies the meter and memory figures and rates the windows' timing. All ticks of a window count,
// even those recorded before the meter began.
Result summarise(const Meter& meter, const Memory& memory, const std::vector<Window>& windows)
{
    Result result;
    result.seconds = meter.seconds;
    result.clientCpu = meter.clientCpu;
    result.serverCpu = meter.serverCpu;
    result.moves = meter.moves;
    result.pointerMoves = meter.pointerMoves;
    result.xRequests = meter.xRequests;
    result.xWrites = meter.xWrites;
    result.wakeUps = meter.wakeUps;
    result.rssKiB = memory.rssKiB;
    result.hwmKiB = memory.hwmKiB;

    std::vector<double> errors;
    double worst = -1;
    for (const Window& window : windows) {
        if (window.ticks.size() < 2)
            continue;
        // Mean interval between first and last tick: 101 ticks over 2010 ms make 100 intervals of
        // 20.1 ms, and against a nominal 20 ms the error is 0.005, or 0.5%.
        double span = std::chrono::duration<double, std::milli>(window.ticks.back() - window.ticks.front()).count();
        double achieved = span / double(window.ticks.size() - 1);
        double error = (achieved - window.nominalMs) / window.nominalMs;
        // The median is taken over sizes without sign; worstError keeps its sign, so early and
        // late ticks can be told apart.
        errors.push_back(std::fabs(error));
        if (std::fabs(error) > worst) {
            worst = std::fabs(error);
            result.worstError = error;
            result.worstWindow = window.name;
            result.worstAchievedMs = achieved;
            result.worstNominalMs = window.nominalMs;
        }
    }
    result.ratedWindows = int(errors.size());
    if (!errors.empty()) {
        std::sort(errors.begin(), errors.end());
        size_t n = errors.size();
        result.medianError = n % 2 ? errors[n / 2] : (errors[n / 2 - 1] + errors[n / 2]) / 2;
    }
    return result;
}

// Writes space-separated key=value fields, so a window name must hold no whitespace, or
// deserialise() would cut it. A key required there must be written here.
std::string serialise(const Result& r)
{
    char line[1024];
    std::snprintf(line, sizeof line,
        "seconds=%.6f client=%.6f server=%.6f moves=%llu pointer=%llu requests=%llu writes=%llu wakeups=%llu "
        "rss=%ld hwm=%ld rated=%d median=%.9f worst=%.9f window=%s achieved=%.6f nominal=%.6f",
        r.seconds, r.clientCpu, r.serverCpu, static_cast<unsigned long long>(r.moves),
        static_cast<unsigned long long>(r.pointerMoves), static_cast<unsigned long long>(r.xRequests),
        static_cast<unsigned long long>(r.xWrites), static_cast<unsigned long long>(r.wakeUps), r.rssKiB, r.hwmKiB,
        r.ratedWindows, r.medianError, r.worstError, r.worstWindow.c_str(), r.worstAchievedMs, r.worstNominalMs);
    return line;
}

// Accepts the fields in any order and skips words without an equals sign, such as a leading
// "result". A repeated key keeps its last value.
std::optional<Result> deserialise(const std::string& line)
{
    std::map<std::string, std::string> values;
    std::istringstream in(line);
    std::string token;
    while (in >> token) {
        size_t eq = token.find('=');
        if (eq != std::string::npos)
            values[token.substr(0, eq)] = token.substr(eq + 1);
    }
    static const char* const keys[] = { "seconds", "client", "server", "moves", "pointer", "requests", "writes",
        "wakeups", "rss", "hwm", "rated", "median", "worst", "window", "achieved", "nominal" };
    for (const char* key : keys)
        if (!values.count(key))
            return std::nullopt;
    // stod and its kin throw on text that is no number or is out of range; either gives nullopt,
    // like a missing key.
    try {
        Result r;
        r.seconds = std::stod(values["seconds"]);
        r.clientCpu = std::stod(values["client"]);
        r.serverCpu = std::stod(values["server"]);
        r.moves = std::stoull(values["moves"]);
        r.pointerMoves = std::stoull(values["pointer"]);
        r.xRequests = std::stoull(values["requests"]);
        r.xWrites = std::stoull(values["writes"]);
        r.wakeUps = std::stoull(values["wakeups"]);
        r.rssKiB = std::stol(values["rss"]);
        r.hwmKiB = std::stol(values["hwm"]);
        r.ratedWindows = std::stoi(values["rated"]);
        r.medianError = std::stod(values["median"]);
        r.worstError = std::stod(values["worst"]);
        r.worstWindow = values["window"];
        r.worstAchievedMs = std::stod(values["achieved"]);
        r.worstNominalMs = std::stod(values["nominal"]);
        return r;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// Pads by characters, not bytes, so that "µs" lines up.
std::string pad(const std::string& text, size_t width, bool right)
{
    // In UTF-8 the bytes after a character's first have the form 10xxxxxx and are left out: "µs"
    // is three bytes but counts as two.
    size_t chars = 0;
    for (unsigned char c : text)
        chars += (c & 0xC0) != 0x80;
    // Text wider than the column is left whole; without the test the unsigned subtraction would
    // wrap to a huge fill.
    std::string fill(chars < width ? width - chars : 0, ' ');
    return right ? fill + text : text + fill;
}

std::string format(const char* pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// An amount a move; none when nothing moved.
std::optional<double> perMove(const Result& r, double amount)
{
    if (!r.moves)
        return std::nullopt;
    return amount / double(r.moves);
}

}

// Prints one column for each side and, with exactly two, the first divided by the second. Figures
// that cannot be had print as n/a.
void printTable(
    const Args& args, const std::optional<XServer>& server, const std::vector<std::pair<std::string, Result>>& sides)
{
    const char* display = std::getenv("DISPLAY");
    std::printf("Sprites: %d penguins (FImage), %d loukoums (FImage2), %d s each side, figures over the last %.0f s.\n",
        args.penguins, args.loukoums, args.seconds, double(args.seconds) - kWarmUpSeconds);
    if (server)
        std::printf("Display %s, served by %s (pid %d).\n", display ? display : "?", server->name.c_str(), server->pid);
    else
        std::printf("Display %s: its server process was not found here, so its CPU is n/a.\n", display ? display : "?");
    std::printf("\n");

    const bool ratio = sides.size() == 2;
    const size_t labelWidth = 30, columnWidth = 12;
    std::string header = pad("", labelWidth, false);
    for (const auto& [name, result] : sides)
        header += pad(name, columnWidth, true);
    if (ratio)
        header += pad(sides[0].first + "/" + sides[1].first, columnWidth + 2, true);
    std::printf("%s\n", header.c_str());

    using Value = std::optional<double>;
    // One line of the table. value returns nullopt for a figure that is not to be had; pattern
    // formats it and also decides below whether it counts as zero.
    struct Row {
        const char* label;
        const char* pattern;
        Value (*value)(const Result&);
        bool withRatio;
    };
    static const Row rows[] = {
        { "moves per second", "%.1f", [](const Result& r) -> Value { return double(r.moves) / r.seconds; }, false },
        { "pointer events on sprites", "%.0f", [](const Result& r) -> Value { return double(r.pointerMoves); }, false },
        { "client CPU, % of a core", "%.2f", [](const Result& r) -> Value { return 100 * r.clientCpu / r.seconds; },
            true },
        { "X server CPU, % of a core", "%.2f",
            [](const Result& r) -> Value {
                // -1 marks an unknown server time and must not reach the division.
                if (r.serverCpu < 0)
                    return std::nullopt;
                return 100 * r.serverCpu / r.seconds;
            },
            true },
        { "total CPU, % of a core", "%.2f",
            [](const Result& r) -> Value {
                if (r.serverCpu < 0)
                    return std::nullopt;
                return 100 * (r.clientCpu + r.serverCpu) / r.seconds;
            },
            true },
        { "client CPU per move, µs", "%.1f", [](const Result& r) -> Value { return perMove(r, r.clientCpu * 1e6); },
            true },
        { "X server CPU per move, µs", "%.1f",
            [](const Result& r) -> Value { return r.serverCpu < 0 ? std::nullopt : perMove(r, r.serverCpu * 1e6); },
            true },
        { "X requests per move", "%.3f", [](const Result& r) -> Value { return perMove(r, double(r.xRequests)); },
            true },
        { "socket writes to X per second", "%.1f",
            [](const Result& r) -> Value { return double(r.xWrites) / r.seconds; }, true },
        { "socket writes to X per move", "%.3f", [](const Result& r) -> Value { return perMove(r, double(r.xWrites)); },
            true },
        { "wake-ups per second", "%.1f", [](const Result& r) -> Value { return double(r.wakeUps) / r.seconds; }, true },
        { "VmRSS, MiB", "%.1f", [](const Result& r) -> Value { return double(r.rssKiB) / 1024; }, true },
        { "VmHWM, MiB", "%.1f", [](const Result& r) -> Value { return double(r.hwmKiB) / 1024; }, true },
        { "tick interval error, median", "%.3f%%",
            [](const Result& r) -> Value {
                if (!r.ratedWindows)
                    return std::nullopt;
                return 100 * r.medianError;
            },
            false },
        { "tick interval error, worst", "%+.3f%%",
            [](const Result& r) -> Value {
                if (!r.ratedWindows)
                    return std::nullopt;
                // The pattern prints the sign: a plus means the ticks came too slowly.
                return 100 * r.worstError;
            },
            false },
    };
    for (const Row& row : rows) {
        std::string line = pad(row.label, labelWidth, false);
        std::vector<Value> values;
        for (const auto& side : sides) {
            // A side with no measured time shows n/a in all rows, since the rates divide by it.
            Value v = side.second.seconds > 0 ? row.value(side.second) : std::nullopt;
            values.push_back(v);
            line += pad(v ? format(row.pattern, *v) : "n/a", columnWidth, true);
        }
        // The divisor is formatted and read back, so it counts as zero exactly when it shows as
        // zero: 0.004 under "%.2f" gives "0.00" and no ratio, while 12.00 over 4.00 gives 3.0×.
        if (ratio && row.withRatio) {
            // No ratio of figures that print as zero, such as an idle server's.
            bool ok = values[0] && values[1] && std::stod(format(row.pattern, *values[1])) > 0;
            line += pad(ok ? format("%.1f×", *values[0] / *values[1]) : "n/a", columnWidth + 2, true);
        }
        std::printf("%s\n", line.c_str());
    }
    std::string line = pad("worst window (achieved/nominal)", labelWidth, false);
    std::printf("%s\n", line.c_str());
    for (const auto& [name, r] : sides) {
        if (r.ratedWindows)
            std::printf("  %-10s %s, %.2f / %.0f ms (%d windows with 2+ ticks)\n", name.c_str(), r.worstWindow.c_str(),
                r.worstAchievedMs, r.worstNominalMs, r.ratedWindows);
        else
            std::printf("  %-10s no window ticked twice\n", name.c_str());
    }
    if (ratio) {
        const Result& a = sides[0].second;
        const Result& b = sides[1].second;
        std::printf("\n");
        if (a.serverCpu >= 0 && b.serverCpu >= 0 && b.seconds > 0 && a.seconds > 0) {
            double ours = (a.clientCpu + a.serverCpu) / a.seconds;
            double floor = (b.clientCpu + b.serverCpu) / b.seconds;
            // Shares of one core: 0.30 against 0.10 prints 3.0×. A divisor under 0.0001, or 0.01%
            // of a core, gives no ratio.
            if (floor >= 0.0001)
                std::printf("Total CPU (client + X server), %s / %s: %.1f×\n", sides[0].first.c_str(),
                    sides[1].first.c_str(), ours / floor);
            else
                std::printf("Total CPU (client + X server), %s / %s: n/a (under 0.01%% of a core)\n",
                    sides[0].first.c_str(), sides[1].first.c_str());
        } else if (b.clientCpu / b.seconds >= 0.0001) {
            // When the server's time is unknown on either side, the client's time alone is
            // compared, and nothing prints if the second side's is under 0.01% of a core.
            std::printf("Client CPU only (X server n/a), %s / %s: %.1f×\n", sides[0].first.c_str(),
                sides[1].first.c_str(), (a.clientCpu / a.seconds) / (b.clientCpu / b.seconds));
        }
    }
}

}
