#!/usr/bin/env bash
# The desktop entry's "Stop" action, its command run as a launcher runs it: with one
# Morvaline whose sprites go on after its stop window was closed by the window manager,
# and a second one at its wizard, both end with SIGTERM's status and leave no window; a
# program of another name is left alone.
# The command ends every Morvaline of the user, so the programs and the command run in a
# PID namespace of their own, where no other Morvaline of this machine is seen; the desktop
# stays outside it (Xvfb tells a free display by the pids of the others). Skipped (77)
# where no namespace can be made.
# Usage: stop_action.sh path/to/morvaline
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../lib/program.sh"
app=${1:?usage: stop_action.sh path/to/morvaline}
entry=$here/../../app/morvaline.desktop

# The Exec line of the entry's [Desktop Action stop], split into arguments as a launcher
# splits it (string escapes first, then quoting), one per line.
action_command() {
    python3 - "$entry" <<'PY'
import sys
section, value = None, None
for line in open(sys.argv[1], encoding="utf-8"):
    line = line.rstrip("\n")
    if line.startswith("["):
        section = line
    elif section == "[Desktop Action stop]" and line.startswith("Exec="):
        value = line[len("Exec="):]
if value is None:
    sys.exit("no Exec in [Desktop Action stop]")
escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
text, i = "", 0
while i < len(value):
    if value[i] == "\\" and i + 1 < len(value) and value[i + 1] in escapes:
        text, i = text + escapes[value[i + 1]], i + 2
    else:
        text, i = text + value[i], i + 1
args, arg, quoted, i = [], None, False, 0
while i < len(text):
    c = text[i]
    if quoted:
        if c == "\\" and i + 1 < len(text) and text[i + 1] in '"`$\\':
            arg, i = arg + text[i + 1], i + 2
            continue
        if c == '"':
            quoted = False
        else:
            arg += c
    elif c == '"':
        quoted, arg = True, arg or ""
    elif c == " ":
        if arg is not None:
            args.append(arg)
        arg = None
    else:
        arg = (arg or "") + c
    i += 1
if quoted:
    sys.exit("unbalanced quote in " + value)
if arg is not None:
    args.append(arg)
if any("%" in a for a in args):
    sys.exit("a field code in " + value)
print("\n".join(args))
PY
}

inside() {
    DESK_TMP=$STOP_ACTION_TMP
    local command first second decoy status
    mapfile -t command < <(action_command)
    ((${#command[@]})) || desk_die "no command in the entry's Stop action"
    desk_log "the Stop action runs: ${command[*]}"

    mv_start "$app"
    mv_walk Camille 3 3
    mv_yes
    mv_check_stop
    first=$DESK_APP_PID
    sprites() { [ "$(desk_override_windows "$first" | wc -l)" -ge 3 ]; }
    desk_poll 5 sprites || desk_die "no sprites of the first program within 5 s"

    mv_close_stop
    sleep 0.5
    desk_alive "$first" && sprites || desk_die "the first program's sprites do not go on without its stop window"

    mv_start "$app"
    second=$DESK_APP_PID
    cp "$(command -v sleep)" "$DESK_TMP/morvalines"
    "$DESK_TMP/morvalines" 30 &
    decoy=$!

    status=0
    "${command[@]}" || status=$?
    [ "$status" = 0 ] || desk_fail "the Stop action's command ended with status $status"
    for pid in "$first" "$second"; do
        desk_wait_exit "$pid" 3 || { desk_fail "program $pid still runs 3 s after the Stop action"; continue; }
        [ "$DESK_STATUS" = 143 ] || desk_fail "program $pid ended with status $DESK_STATUS, expected 143 (SIGTERM)"
        [ -z "$(desk_process_windows "$pid")" ] || desk_fail "windows of program $pid remain: $(desk_process_windows "$pid")"
    done
    desk_alive "$decoy" || desk_fail "the Stop action ended a program named morvalines"
    kill "$decoy"
    ((DESK_FAILURES == 0)) || exit 1
    exit 0
}

if [ "${1:-}" = --inside ]; then
    app=$2
    inside
fi

namespace=(unshare --pid --fork --mount-proc --kill-child)
[ "$(id -u)" = 0 ] || namespace=(unshare --user --map-root-user --pid --fork --mount-proc --kill-child)
if ! "${namespace[@]}" true 2>/dev/null; then
    echo "SKIP: no PID namespace can be made here (${namespace[*]})"
    exit 77
fi

desk_start
export STOP_ACTION_TMP=$DESK_TMP
"${namespace[@]}" bash "${BASH_SOURCE[0]}" --inside "$app" || desk_fail "the Stop action, in its namespace"
desk_finish "stop action"
