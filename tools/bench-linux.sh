#!/usr/bin/env bash
# The Linux sprite benchmark in rounds: on a private Xvfb desktop with openbox, the Xlib
# floor (build/bench/morvaline_floor) and the program's sprite classes
# (build/bench/morvaline_bench --no-floor) one after the other, again and again, each a
# process of its own, and each round's figures side by side: the client's and the X
# server's CPU a move, the wake-ups, and their ratios, then the mean and the median of
# the ratios over the rounds. A shared machine's load drifts over minutes; rounds that
# take turns see the same drift, where one long run of each does not.
#
#   tools/bench-linux.sh [rounds penguins loukoums seconds]   (default 5 50 50 20)
#
# Pin it to cores, as the figures in docs/performance.md were: taskset -c 0,1 tools/bench-linux.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rounds=${1:-5} penguins=${2:-50} loukoums=${3:-50} seconds=${4:-20}
bench="${MORVALINE_BUILD:-$here/../build}/bench"
for program in morvaline_bench morvaline_floor; do
    [ -x "$bench/$program" ] || { echo "no $bench/$program: run tools/setup.sh first" >&2; exit 2; }
done
source "$here/lib/desktop.sh"
desk_start
trap 'set +e; desk_cleanup' EXIT

# One run's figure, by the start of its row.
figure() { awk -v row="$1" 'index($0, row) == 1 { print $NF }' <<<"$2"; }

printf '%-6s %-28s %-28s %s\n' round "client µs a move, ours/floor" "total µs a move, ours/floor" "wake-ups/s, ours/floor"
client_ratios=() total_ratios=()
for round in $(seq "$rounds"); do
    floor=$("$bench/morvaline_floor" "$penguins" "$loukoums" "$seconds" 2>/dev/null)
    ours=$("$bench/morvaline_bench" --no-floor "$penguins" "$loukoums" "$seconds" 2>/dev/null)
    read -r oc os ow <<<"$(figure 'client CPU per move' "$ours") $(figure 'X server CPU per move' "$ours") $(figure 'wake-ups per second' "$ours")"
    read -r fc fs fw <<<"$(figure 'client CPU per move' "$floor") $(figure 'X server CPU per move' "$floor") $(figure 'wake-ups per second' "$floor")"
    if [ -z "$oc" ] || [ -z "$fc" ]; then
        echo "round $round: a run printed no figures" >&2
        exit 1
    fi
    client=$(awk -v a="$oc" -v b="$fc" 'BEGIN { printf "%.2f", a / b }')
    total="n/a"
    if [ -n "$os" ] && [ -n "$fs" ]; then
        total=$(awk -v a="$oc" -v b="$os" -v c="$fc" -v d="$fs" 'BEGIN { printf "%.2f", (a + b) / (c + d) }')
        total_ratios+=("$total")
    fi
    client_ratios+=("$client")
    printf '%-6s %-28s %-28s %s\n' "$round" "$oc / $fc = $client×" \
        "$(awk -v a="$oc" -v b="$os" 'BEGIN { printf "%.1f", a + b }') / $(awk -v a="$fc" -v b="$fs" 'BEGIN { printf "%.1f", a + b }') = $total×" \
        "$ow / $fw"
done

summary() {
    printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1; s += $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "mean %.2f×, median %.2f×, from %.2f× to %.2f×\n", s / NR, m, v[1], v[NR] }'
}
echo "client, ours ÷ floor: $(summary "${client_ratios[@]}")"
[ ${#total_ratios[@]} -eq 0 ] || echo "client + X server, ours ÷ floor: $(summary "${total_ratios[@]}")"
