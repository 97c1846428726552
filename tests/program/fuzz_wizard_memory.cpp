// The wizard fuzzer's inputs run over and over in one process, as libFuzzer runs them, and
// the heap weighed after a warm-up, after a first stretch of rounds and after a second one
// twice as long: a run that keeps memory (a record, a window, a cache entry per session)
// keeps it in both stretches and would take a long fuzzing run to libFuzzer's memory limit,
// where a cache still filling shows in the first alone.
// Usage: fuzz_wizard_memory [--resident-per-run BYTES] CORPUS_DIR [ROUNDS]
// With --resident-per-run, the process's resident size may not grow by more than that a run
// either: under AddressSanitizer it also counts the sanitizer's own records.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define MORVALINE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVALINE_ASAN 1
#endif
#endif
#if defined(MORVALINE_ASAN)
// Declared here as in <sanitizer/allocator_interface.h>, which GCC does not ship.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

// Rounds before weighing: by then every cache that fills once is full.
constexpr int kWarmUpRounds = 10;
// The first stretch; the second is twice as long.
constexpr int kRounds = 10;
// Random inputs beside the seeds, the same every time, for the paths the seeds miss.
constexpr int kRandomInputs = 60;
constexpr size_t kRandomLength = 48;
// Bytes a run may keep on average over the second stretch. A session that kept its windows
// or their records kept several kilobytes, one that left Qt's accessibility cache an entry
// per widget about 300 bytes under AddressSanitizer; allocator slack and Qt's lazily grown
// tables stay below this. AddressSanitizer counts each block as asked, without the slack.
#if defined(MORVALINE_ASAN)
constexpr double kKeptPerRun = 64;
#else
constexpr double kKeptPerRun = 256;
#endif

size_t heapInUse()
{
#if defined(MORVALINE_ASAN)
    // AddressSanitizer's allocator replaces malloc's: what it holds for the program, without
    // the freed blocks it keeps in quarantine.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The process's resident size: under AddressSanitizer it also counts the sanitizer's own
// bookkeeping (its quarantine, its record of allocation stacks), which the heap above
// leaves out.
size_t residentBytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

struct Weight {
    size_t heap;
    size_t resident;
};

Weight weigh()
{
    return { heapInUse(), residentBytes() };
}

std::vector<Input> inputs(const std::filesystem::path& corpus)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Input> all;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        all.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::mt19937 random(27);
    for (int i = 0; i < kRandomInputs; ++i) {
        Input input(random() % (kRandomLength + 1));
        for (uint8_t& byte : input)
            byte = uint8_t(random());
        all.push_back(std::move(input));
    }
    return all;
}

void runAll(const std::vector<Input>& all, int rounds)
{
    for (int round = 0; round < rounds; ++round)
        for (const Input& input : all)
            LLVMFuzzerTestOneInput(input.data(), input.size());
}

}

int main(int argc, char** argv)
{
    double residentPerRun = -1;
    int at = 1;
    if (argc > at + 1 && std::string(argv[at]) == "--resident-per-run") {
        residentPerRun = std::atof(argv[at + 1]);
        at += 2;
    }
    if (argc <= at) {
        std::fprintf(stderr, "usage: %s [--resident-per-run BYTES] CORPUS_DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::vector<Input> all = inputs(argv[at]);
    const int rounds = argc > at + 1 ? std::atoi(argv[at + 1]) : kRounds;
    LLVMFuzzerInitialize(&argc, &argv);

    runAll(all, kWarmUpRounds);
    const Weight start = weigh();
    runAll(all, rounds);
    const Weight middle = weigh();
    runAll(all, 2 * rounds);
    const Weight end = weigh();

    const double firstRuns = double(rounds) * all.size();
    const double secondRuns = 2 * firstRuns;
    const auto perRun = [](size_t from, size_t to, double runs) { return (double(to) - double(from)) / runs; };
    const double kept = perRun(middle.heap, end.heap, secondRuns);
    const double grown = perRun(middle.resident, end.resident, secondRuns);
    std::printf("fuzz_wizard_memory: %zu inputs, %.0f runs then %.0f; heap %zu, %zu, %zu KiB: %.1f then %.1f bytes "
                "kept a run (at most %.0f); resident %zu, %zu, %zu KiB: %.1f then %.1f bytes a run",
        all.size(), firstRuns, secondRuns, start.heap / 1024, middle.heap / 1024, end.heap / 1024,
        perRun(start.heap, middle.heap, firstRuns), kept, kKeptPerRun, start.resident / 1024, middle.resident / 1024,
        end.resident / 1024, perRun(start.resident, middle.resident, firstRuns), grown);
    if (residentPerRun >= 0)
        std::printf(" (at most %.0f)", residentPerRun);
    std::printf("\n");
    return kept <= kKeptPerRun && (residentPerRun < 0 || grown <= residentPerRun) ? 0 : 1;
}
