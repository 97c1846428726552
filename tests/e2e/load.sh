#!/usr/bin/env bash
# The stop window under load: 50 penguins and 50 loukoums running, a double-click on the
# stop window's label ends the program within 1 s, in each of RUNS runs (default 10).
# Prints each run's time from the double-click to the end.
# Usage: load.sh path/to/morvaline [runs]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: load.sh path/to/morvaline [runs]}
runs=${2:-10}
limit_ms=1000

desk_start
# The pointer waits in a corner: a loukoum that meets it jumps elsewhere.
desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))
times=()
for ((run = 1; run <= runs; run++)); do
    mv_start "$app"
    mv_walk Camille 50 50
    mv_yes
    mv_check_stop
    # Every loukoum shows within 0.5 s, the penguins from 1.1 s on.
    loaded() { (($(desk_override_windows "$DESK_APP_PID" | wc -l) >= 55)); }
    desk_poll 10 loaded || desk_die "run $run: $(desk_override_windows "$DESK_APP_PID" | wc -l) sprite windows shown after 10 s"
    desk_pointer_to $((DESK_WIDTH - 1)) $((DESK_HEIGHT - 1))
    # Once no sprite covers the label's point; timed from the first press, the two
    # clicks 80 ms apart.
    read -r x y _ <<<"$(desk_geometry "$MV_STOP")"
    x=$((x + 27)) y=$((y + 8))
    desk_poll 5 mv_on_top "$x" "$y" "$(desk_toplevel "$MV_STOP")" || desk_die "run $run: the stop window stays covered"
    start=$(desk_now_us)
    desk_dblclick "$x" "$y"
    if ! desk_wait_exit "$DESK_APP_PID" 5; then
        desk_fail "run $run: the program still runs 5 s after the double-click"
        kill "$DESK_APP_PID" 2>/dev/null
        desk_wait_exit "$DESK_APP_PID" 5
        times+=(-)
        continue
    fi
    ms=$((($(desk_now_us) - start) / 1000))
    times+=("$ms")
    desk_log "run $run: ended $ms ms after the double-click began, status $DESK_STATUS"
    [ "$DESK_STATUS" = 0 ] || desk_fail "run $run: status $DESK_STATUS"
    ((ms <= limit_ms)) || desk_fail "run $run: ended $ms ms after the double-click, more than $limit_ms ms"
done
echo "load: 50 + 50, the end after the double-click in ms, $runs runs: ${times[*]}"
desk_finish load
