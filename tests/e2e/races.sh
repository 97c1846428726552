#!/usr/bin/env bash
# Input that reaches the program in the same burst as the "Oui" that launches the sprites
# (a bouncing key, a fast triple-click), and a hidden wizard mapped by another program:
# none of it may reach the hidden wizard; and a bouncing Return at the information box,
# which must not reach the wizard beneath, while a Return pressed on purpose once the box
# has gone does. Each launching case must end with the stop window and every sprite
# shown, no box, and the double-click ending the program with status 0.
# Usage: races.sh path/to/morvaline
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
app=${1:?usage: races.sh path/to/morvaline}

desk_start

no_box() {
    local title
    for title in Information Morvaline; do
        desk_find_window "$title" >/dev/null && return 1
    done
    return 0
}

# check_after CASE: the launch happened and nothing else did.
check_after() {
    # 10 s: under Wine on a loaded machine the launch after a burst took over 5 s.
    MV_STOP=$(desk_wait_window "Stop !" 10) || desk_die "$1: no stop window within 10 s: $(tail -n 3 "$DESK_APP_LOG")"
    sleep 1.5 # the penguin's first tick comes at 1.1 s
    desk_alive "$DESK_APP_PID" || desk_die "$1: the program ended: $(tail -n 3 "$DESK_APP_LOG")"
    no_box || desk_die "$1: a box is up: $(tail -n 3 "$DESK_APP_LOG")"
    mv_check_stop
    # Wine leaves a window that is wholly off the screen unmapped (Windows keeps it
    # shown): a loukoum between leaving one edge and coming back from the other is not
    # seen for a tick or two, so the count may take a few samples.
    local shown
    two_shown() { shown=$(desk_override_windows "$DESK_APP_PID" | wc -l); ((shown == 2)); }
    desk_poll 2 two_shown || desk_die "$1: $shown sprite windows shown, expected 2"
    grep -q "Erreur" "$DESK_APP_LOG" && desk_die "$1: the program reported: $(grep Erreur "$DESK_APP_LOG")"
    mv_dblclick_stop 27 8
    mv_check_ended 3
    desk_log "$1: launched, nothing reached the hidden wizard"
}

# box_burst CASE DELAY TIMES: Escape at the name step with a name typed, then Return
# twice in one burst (a bouncing key; the presses DELAY ms apart), TIMES times: the first
# Return closes the information box, the second belongs to it and must not click
# "Suivant >>". The wizard's text is the step's: it must not change.
box_burst() {
    local name=$1 delay=$2 times=$3 i box x y text=$DESK_TMP/name-text.png now=$DESK_TMP/text-now.png differ
    mv_start "$app"
    mv_step 2-name desk_key Return
    mv_step 2-name desk_type Camille
    # The message area, at 8,8 297x137 of the client area.
    read -r x y _ <<<"$(desk_geometry "$MV_WIZARD")"
    desk_shot "$text" "297x137+$((x + 8))+$((y + 8))"
    for ((i = 1; i <= times; i++)); do
        desk_key Escape
        box=$(desk_wait_window Information 5) || desk_die "$name $i: no box titled Information after Escape"
        if desk_wm_ready; then
            desk_poll 5 desk_is_active "$box" || desk_die "$name $i: the box does not get the focus"
        fi
        xdotool key --delay "$delay" Return Return
        desk_poll 5 bash -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" ||
            desk_die "$name $i: the box is still up after Return Return"
        if desk_wm_ready; then
            desk_poll 5 desk_is_active "$MV_WIZARD" || desk_die "$name $i: the wizard does not get the focus back"
        fi
        sleep 0.3 # time for a key that got through to move the wizard on
        desk_alive "$DESK_APP_PID" || desk_die "$name $i: the program ended: $(tail -n 3 "$DESK_APP_LOG")"
        desk_find_window Information >/dev/null && desk_die "$name $i: a second box is up"
        desk_shot "$now" "297x137+$((x + 8))+$((y + 8))"
        differ=$(desk_pixels_differ "$text" "$now")
        ((differ <= 30)) || desk_die "$name $i: the wizard left the name step ($differ pixels of its text changed)"
    done
    desk_click_close_box "$MV_WIZARD"
    desk_wait_exit "$DESK_APP_PID" 3 || desk_die "$name: the program still runs 3 s after the close box"
    desk_log "$name: $times bursts at the box, the wizard stayed at the name step"
}

# Escape at the name step with a name typed, Return closes the information box, and a
# Return pressed again 0.3 s after the box has gone clicks "Suivant >>": the bounce guard
# of the box is short, and ends.
box_then_return() {
    local box x y text=$DESK_TMP/name-text.png now=$DESK_TMP/text-now.png
    mv_start "$app"
    mv_step 2-name desk_key Return
    mv_step 2-name desk_type Camille
    read -r x y _ <<<"$(desk_geometry "$MV_WIZARD")"
    desk_shot "$text" "297x137+$((x + 8))+$((y + 8))"
    desk_key Escape
    box=$(desk_wait_window Information 5) || desk_die "box-then-return: no box titled Information after Escape"
    if desk_wm_ready; then
        desk_poll 5 desk_is_active "$box" || desk_die "box-then-return: the box does not get the focus"
    fi
    xdotool key Return
    desk_poll 5 bash -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable" ||
        desk_die "box-then-return: the box is still up after Return"
    if desk_wm_ready; then
        desk_poll 5 desk_is_active "$MV_WIZARD" || desk_die "box-then-return: the wizard does not get the focus back"
    fi
    sleep 0.3
    xdotool key Return
    moved_on() {
        desk_shot "$now" "297x137+$((x + 8))+$((y + 8))" && (($(desk_pixels_differ "$text" "$now") > 30))
    }
    desk_poll 5 moved_on || desk_die "box-then-return: a Return 0.3 s after the box closed did not click \"Suivant >>\""
    desk_find_window Information >/dev/null && desk_die "box-then-return: a box is up"
    desk_click_close_box "$MV_WIZARD"
    desk_wait_exit "$DESK_APP_PID" 3 || desk_die "box-then-return: the program still runs 3 s after the close box"
    desk_log "box-then-return: the Return after the box moved the wizard on"
}

# MV_RACES picks some of the cases.
read -r -a cases <<<"${MV_RACES:-box-return-x2 box-return-x2-30ms box-then-return keys-return-escape keys-return-x3 click-x3 windowmap}"
for case in "${cases[@]}"; do
    case $case in
    box-return-x2)
        box_burst "$case" 0 10
        continue
        ;;
    # The second press 30 ms after the first, as a key that chatters: it reaches the
    # program once the box has gone.
    box-return-x2-30ms)
        box_burst "$case" 30 5
        continue
        ;;
    box-then-return)
        box_then_return
        continue
        ;;
    esac
    mv_start "$app"
    mv_walk Camille 1 1
    case $case in
    keys-return-escape) xdotool key --delay 0 Return Escape ;;
    keys-return-x3) xdotool key --delay 0 Return Return Return ;;
    click-x3)
        read -r x y _ <<<"$(desk_geometry "$MV_WIZARD")"
        # "Oui" is the button at 104,184 97x25 of the client area.
        xdotool mousemove $((x + 152)) $((y + 196)) click --repeat 3 --delay 0 1
        ;;
    windowmap)
        desk_key Return
        desk_wait_window "Stop !" 5 >/dev/null || desk_die "windowmap: no stop window"
        xdotool windowmap "$MV_WIZARD"
        sleep 0.5
        read -r _ _ _ _ m _ <<<"$(desk_geometry "$MV_WIZARD")"
        [ "$m" = IsUnMapped ] || desk_die "windowmap: the wizard stays mapped ($m) after another program mapped it"
        ;;
    esac
    check_after "$case"
done
desk_finish races
