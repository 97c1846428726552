#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/, checks that the wizard target
# keeps no memory from run to run under the sanitizers it is fuzzed with, and runs each
# target for the given number of seconds (default 60), both at once on one core each, from
# a work corpus seeded by fuzz/corpus/. Prints the memory check's figures and a summary per
# target, its peak resident size among them; exits non-zero on any crash or growth.
# Usage: tools/fuzz.sh [seconds]
set -euo pipefail

seconds="${1:-60}"
[[ "$seconds" =~ ^[0-9]+$ ]] || { echo "usage: $0 [seconds]" >&2; exit 2; }
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALINE_FUZZ_BUILD:-$root/build-fuzz}"
targets=(fuzz_numbers fuzz_wizard)

packages=(clang libclang-rt-14-dev cmake make qt6-base-dev libgl-dev libglib2.0-dev)
source "$root/tools/lib/packages.sh"
install_missing "${packages[@]}"

(cd "$root" && cmake --preset fuzz -B "$build" >/dev/null)
cmake --build "$build" --target "${targets[@]}" fuzz_wizard_memory_check -j "$(nproc)"

export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"
runs="$build/fuzz-runs"

# What bounds AddressSanitizer's own memory over a long run, one line of why each:
fuzz_asan=(
  # Qt has no frame pointers: past the allocating function a stack is garbage, new to a never-freed record each time.
  # (Whole stacks for a crash found: replay it with ASAN_OPTIONS=fast_unwind_on_malloc=0.)
  malloc_context_size=2
  # A run frees about 1.4 MB: 64 MB still holds back forty runs' blocks; the default 256 MB only costs resident size.
  quarantine_size_mb=64
)
export ASAN_OPTIONS
ASAN_OPTIONS="$(IFS=:; echo "${fuzz_asan[*]}")"

# The wizard's sessions run over and over as the fuzzer runs them: the heap they keep and,
# with the options above, the resident size may not grow with the runs. 20 rounds: the
# resident size swings by a few MB as the sanitizer hands pages back, which 2,640 runs
# spread to well under the bound; the stack record grew 7 KB a run there.
mkdir -p "$runs"
(cd "$runs" && "$build/fuzz/fuzz_wizard_memory_check" --resident-per-run 3072 "$root/fuzz/corpus/fuzz_wizard" 20 \
  >"$runs/memory.log" 2>&1) || {
  grep '^fuzz_wizard_memory' "$runs/memory.log" >&2 || tail -20 "$runs/memory.log" >&2
  echo "fuzz_wizard keeps memory from run to run; log: $runs/memory.log" >&2
  exit 1
}
grep '^fuzz_wizard_memory' "$runs/memory.log"

# Checking for leaks after every input that allocated more than it freed costs the
# wizard target nine tenths of its speed, as Qt's caches grow; it fuzzes without, and its
# whole corpus is then run once with the check.
options_fuzz_numbers=()
# 64 events of at most 50 bytes each: the target reads no more of an input.
options_fuzz_wizard=(-detect_leaks=0 -max_len=3200)

for target in "${targets[@]}"; do
  dir="$runs/$target"
  mkdir -p "$dir/corpus"
  rm -rf "$dir/artifacts" && mkdir -p "$dir/artifacts"
  cp -n "$root/fuzz/corpus/$target/"* "$dir/corpus/"
  options="options_$target[@]"
  # From inside the build tree, so nothing the fuzzer writes lands in the sources.
  (
    cd "$dir"
    status=0
    # libFuzzer's default, said here: the bound a long run's resident size must stay under.
    nice -n 10 "$build/fuzz/$target" "${!options}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/log" 2>&1 || status=$?
    if ((status == 0)) && [ "$target" = fuzz_wizard ]; then
      # One pass: whole allocation stacks, for the report and the suppressions to match.
      ASAN_OPTIONS= nice -n 10 "$build/fuzz/$target" -runs=0 -detect_leaks=1 -timeout=20 \
        -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/leaks.log" 2>&1 || status=$?
    fi
    echo "$status" >"$dir/status"
  ) &
done
wait

failed=0
printf '%-13s %12s %8s %7s %7s %14s %8s %8s\n' target executions exec/s cov ft corpus rss-MB crashes
for target in "${targets[@]}"; do
  dir="$runs/$target"
  log="$dir/log"
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -1; }
  progress="$(grep -E '^#[0-9]+' "$log" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' <<<"$progress" | cut -d' ' -f2)"
  ft="$(grep -o 'ft: [0-9]*' <<<"$progress" | cut -d' ' -f2)"
  corpus="$(grep -o 'corp: [0-9]*/[0-9]*[a-zA-Z]*' <<<"$progress" | cut -d' ' -f2)"
  crashes="$(find "$dir/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
  printf '%-13s %12s %8s %7s %7s %14s %8s %8s\n' "$target" "$(stat number_of_executed_units)" \
    "$(stat average_exec_per_sec)" "${cov:-?}" "${ft:-?}" "${corpus:-?}" "$(stat peak_rss_mb)" "$crashes"
  if ((crashes > 0)) || [ "$(cat "$dir/status")" != 0 ]; then
    failed=1
    echo "  $target failed (status $(cat "$dir/status")); logs: $dir/log $dir/leaks.log" >&2
    find "$dir/artifacts" -type f | sed 's/^/  artifact: /' >&2
  fi
done
exit "$failed"
