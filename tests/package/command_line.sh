#!/usr/bin/env bash
# The Linux program's two answers on a terminal: --help and --version each print their
# text on standard output and end with status 0, with no display set (so no Qt
# application was made: it would have wanted one); an answer that cannot be written
# fails. Any other argument is ignored: the program starts as without it, here to say
# that it needs a display.
# Usage: command_line.sh path/to/morvaline VERSION
set -u
app=${1:?usage: command_line.sh path/to/morvaline version}
version=${2:?usage: command_line.sh path/to/morvaline version}
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
checks_start command-line

help='Usage: morvaline [--help | --version]
Morvaline is a small desktop amusement with a French interface, dressed as an
installation wizard: once its questions are answered, penguins and loukoums take
over the screen. It needs an X display, and it ignores any other argument.
To stop it, double-click "Arrêter ça !" in the small window at the top left of
the screen, or run: pkill -x -u "$(id -u)" morvaline
The manual: man 6 morvaline'

# run ARGUMENT...: the program without a display, its output in $tmp/out and $tmp/err;
# prints its status.
run() {
    (cd "$tmp" && ulimit -c 0 &&
        exec env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$app" "$@" >"$tmp/out" 2>"$tmp/err")
    echo $?
}

for case in "--help:$help" "--version:Morvaline $version"; do
    flag=${case%%:*} want=${case#*:}
    status=$(run "$flag")
    [ "$status" = 0 ] || fail "$flag: status $status, standard error: $(head -c 300 "$tmp/err")"
    printf '%s\n' "$want" | cmp -s - "$tmp/out" || fail "$flag prints: $(cat -A "$tmp/out" | head -c 900)"
    [ ! -s "$tmp/err" ] || fail "$flag writes on standard error: $(head -c 300 "$tmp/err")"
    # Among other arguments it still answers.
    status=$(run -x "$flag" ignored)
    [ "$status" = 0 ] && printf '%s\n' "$want" | cmp -s - "$tmp/out" || fail "-x $flag ignored: status $status"
    # A full disk: the answer is lost, and the status says so.
    status=$(cd "$tmp" && env -u DISPLAY timeout 10 "$app" "$flag" >/dev/full 2>"$tmp/err"; echo $?)
    [ "$status" = 1 ] && [ "$(grep -c . "$tmp/err")" = 1 ] && grep -q 'standard output' "$tmp/err" ||
        fail "$flag to a full disk: status $status, standard error: $(head -c 300 "$tmp/err")"
done

# Anything else is no question: the program starts and, without a display, says it needs one.
for arguments in '-h' '--HELP' '--help=x' '-v' '--versions' 'help' '--'; do
    status=$(run "$arguments")
    [ "$status" = 1 ] && [ ! -s "$tmp/out" ] && grep -q 'needs an X display' "$tmp/err" ||
        fail "'$arguments' is not ignored: status $status, output: $(head -c 200 "$tmp/out"), error: $(head -c 200 "$tmp/err")"
done

checks_finish "command line"
