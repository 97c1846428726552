#!/usr/bin/env bash
# The program started with a standard stream closed, as some launchers and service
# managers start programs: with each of descriptors 0, 1 and 2 closed in turn, the
# wizard shows and takes keys (Escape brings the information box, Return closes it), its
# close box ends the program with status 0, and the Linux program holds the descriptor
# open on /dev/null. Qt writes a warning on standard error at its start here (no
# XDG_RUNTIME_DIR), which is what went into the X connection on descriptor 2.
# Usage: streams.sh path/to/morvaline[.exe]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: streams.sh path/to/morvaline}
[ -x "$app" ] || desk_die "$app is not an executable"
unset XDG_RUNTIME_DIR

# st_case FD: the program with descriptor FD closed.
st_case() {
    local fd=$1 held box
    local -a program=("$app")
    if [[ $app == *.exe ]]; then
        if [ -z "$WINE_TMP" ]; then
            wine_start --dpi 96 || desk_die "cannot start Wine"
        fi
        program=(wine "$app")
    fi
    # The shell closes the descriptor and becomes the program: its pid is the program's.
    desk_launch bash -c 'fd=$1; shift
        case $fd in 0) exec "$@" <&- ;; 1) exec "$@" >&- ;; 2) exec "$@" 2>&- ;; esac' _ "$fd" "${program[@]}"
    MV_WIZARD=$(desk_wait_window Morvaline 10) ||
        desk_die "descriptor $fd closed: no wizard within 10 s ($(desk_alive "$DESK_APP_PID" && echo running || echo ended)): $(head -c 300 "$DESK_APP_LOG")"
    if [[ $app != *.exe ]]; then
        held=$(readlink "/proc/$DESK_APP_PID/fd/$fd")
        [ "$held" = /dev/null ] || desk_fail "descriptor $fd closed: the program holds it on ${held:-nothing}, expected /dev/null"
    fi
    desk_poll 5 desk_is_active "$MV_WIZARD" || desk_die "descriptor $fd closed: the wizard does not get the focus"
    # Drawn, as mv_start waits for it: under Wine a key may come before the dialog reads any.
    desk_poll 5 desk_shot_window "$MV_WIZARD" "$DESK_TMP/wizard.png" || desk_die "no screenshot of the wizard"
    desk_key Escape
    box=$(desk_wait_window Information 5) || desk_die "descriptor $fd closed: no information box after Escape"
    desk_key Return
    desk_poll 5 bash -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" ||
        desk_die "descriptor $fd closed: the information box is still up after Return"
    desk_poll 5 desk_is_active "$MV_WIZARD" || desk_die "descriptor $fd closed: the wizard does not get the focus back"
    desk_click_close_box "$MV_WIZARD"
    desk_wait_exit "$DESK_APP_PID" 5 || desk_die "descriptor $fd closed: the close box did not end the program"
    [ "$DESK_STATUS" = 0 ] || desk_fail "descriptor $fd closed: status $DESK_STATUS after the close box"
    desk_log "descriptor $fd closed: the wizard worked${held:+, the descriptor on $held}"
}

desk_start
st_case 0
st_case 1
st_case 2
desk_finish streams
