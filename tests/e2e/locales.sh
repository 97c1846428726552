#!/usr/bin/env bash
# The summary in the user's locale: with a penguin count of 2.5 (Val reads a point in
# every locale), the summary's text is exactly the wizard's, the count written with the
# locale's decimal separator: a point (C, en_US), a comma (fr_FR, de_DE), U+066B (two
# bytes in UTF-8) for ps_AF and ar_EG, as Qt's locale data give them (the C library's
# for ar_EG is a point). The locales are made for the test with localedef, so that the C
# library too runs in each, as it does on a desktop.
# Usage: locales.sh path/to/morvaline_frame_probe
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
probe=${1:?usage: locales.sh path/to/morvaline_frame_probe}
[ -x "$probe" ] || desk_die "$probe is not an executable"
command -v localedef >/dev/null || desk_die "localedef is missing (install locales)"

desk_start
export LOCPATH=$DESK_TMP/locales
mkdir -p "$LOCPATH"

summary() {
    printf 'text: Vérification des informations :\\r\\n   Nom : Camille\\r\\n   Nombre de pingouins : 2%s5\\r\\n   Nombre de loukoums : 5\\r\\n\\r\\nCes informations sont-elles correctes ?' "$1"
}

# lo_case LOCALE SEPARATOR
lo_case() {
    local locale=$1 separator=$2 shown
    if [ "$locale" != C ]; then
        localedef -i "${locale%%.*}" -f UTF-8 "$LOCPATH/$locale" 2>/dev/null
        [ "$(LC_ALL=$locale locale charmap 2>&1)" = UTF-8 ] || desk_die "$locale: the C library cannot run in it"
    fi
    # As mv_start, with the locale for the program only.
    desk_launch env LC_ALL="$locale" "$probe"
    MV_WIZARD=$(desk_wait_window Morvaline 10) || desk_die "$locale: no wizard within 10 s"
    desk_poll 5 desk_is_active "$MV_WIZARD" || desk_die "$locale: the wizard does not get the keyboard focus"
    MV_LAST=$DESK_TMP/wizard-0.png
    desk_poll 5 desk_shot_window "$MV_WIZARD" "$MV_LAST" "$DESK_SHOT_MARGIN" || desk_die "no screenshot of the wizard"
    mv_walk Camille 2.5
    desk_poll 2 eval 'grep -aq "^text: Vérification" "$DESK_APP_LOG"' || desk_die "$locale: the probe printed no summary"
    shown=$(grep -a '^text: ' "$DESK_APP_LOG" | tail -n 1)
    [ "$shown" = "$(summary "$separator")" ] ||
        desk_fail "$locale: the summary reads $(printf '%s' "$shown" | od -An -c | tr -s ' \n' ' ' | cut -c 1-2000)"
    desk_log "$locale: $(printf '%s' "$shown" | grep -o 'pingouins : [^\\]*')"
    desk_click_close_box "$MV_WIZARD"
    desk_wait_exit "$DESK_APP_PID" 5 || desk_die "$locale: the close box did not end the program"
}

lo_case C .
lo_case en_US.UTF-8 .
lo_case fr_FR.UTF-8 ,
lo_case de_DE.UTF-8 ,
lo_case ps_AF.UTF-8 $'\u066b'
lo_case ar_EG.UTF-8 $'\u066b'
desk_finish locales
