// The wizard fuzzer's inputs run over and over in one process, as libFuzzer runs them, and
// the heap weighed before and after: a run that keeps memory (a record, a window, a cache
// entry per session) would take a long fuzzing run to libFuzzer's memory limit.
// Usage: fuzz_wizard_memory CORPUS_DIR [ROUNDS]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

// Rounds before weighing: by then every cache that fills once is full.
constexpr int kWarmUpRounds = 10;
constexpr int kRounds = 30;
// Random inputs beside the seeds, the same every time, for the paths the seeds miss.
constexpr int kRandomInputs = 60;
constexpr size_t kRandomLength = 48;
// Bytes a run may keep on average. A session that kept its windows or their records kept
// several kilobytes; allocator slack and Qt's lazily grown tables stay far below this.
constexpr double kKeptPerRun = 256;

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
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
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [ROUNDS]\n", argv[0]);
        return 2;
    }
    const std::vector<Input> all = inputs(argv[1]);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : kRounds;
    LLVMFuzzerInitialize(&argc, &argv);

    runAll(all, kWarmUpRounds);
    const size_t before = heapInUse();
    runAll(all, rounds);
    const size_t after = heapInUse();

    const double runs = double(rounds) * all.size();
    const double kept = (double(after) - double(before)) / runs;
    std::printf("fuzz_wizard_memory: %zu inputs, %.0f runs; heap %zu KiB after the warm-up, %zu KiB at the end: "
                "%.1f bytes kept a run (at most %.0f)\n",
        all.size(), runs, before / 1024, after / 1024, kept, kKeptPerRun);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps its own heap, which the allocator's figures do not see.
    std::printf("fuzz_wizard_memory: memory kept not checked under AddressSanitizer\n");
    return 0;
#else
    return kept <= kKeptPerRun ? 0 : 1;
#endif
}
