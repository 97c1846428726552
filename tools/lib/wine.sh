# shellcheck shell=bash
# A private Wine for one test run: its own WINEPREFIX (and TMPDIR, where the server puts
# its socket) in a scratch folder, booted quietly, the screen's DPI set in its registry,
# its server kept up until wine_stop ends it.
#
#   source tools/lib/wine.sh
#   wine_start [--headless] [--dpi N]   # headless: no display at all (Graphics=null)
#   wine_launch PROGRAM.exe [args...]   # in the background; pid in WINE_APP_PID
#   wine PROGRAM.exe                    # in the foreground, as usual
#   wine_stop                           # kills what wine_launch started, then the server
#
# Without --headless the programs show on $DISPLAY (e.g. a desktop of tools/lib/desktop.sh).
# Needs (Debian): wine wine64.

WINE_TMP=
WINE_PIDS=()
WINE_APP_PID=
WINE_SAVED_TMPDIR=

# Quiet and self-contained: no "wine32 missing" hint, no Mono or Gecko installer, no
# menu entries written under the user's home.
wine_environment() {
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# wine_boot PREFIX [--headless] [--dpi N]: makes a fresh prefix there.
wine_boot() {
    local prefix=$1 headless=0 dpi=96
    shift
    while (($#)); do
        case $1 in
        --headless) headless=1 ;;
        --dpi) dpi=$2; shift ;;
        *) echo "wine_boot: unknown option $1" >&2; return 2 ;;
        esac
        shift
    done
    command -v wineboot >/dev/null || { echo "wine is missing (install wine wine64)" >&2; return 1; }
    wine_environment
    export WINEPREFIX=$prefix
    mkdir -p "$WINEPREFIX"
    # Without a display wineboot would try X and say so; the null driver from the start.
    if ((headless)); then
        DISPLAY= wineboot -i >"$WINEPREFIX/../boot.log" 2>&1 || { cat "$WINEPREFIX/../boot.log" >&2; return 1; }
    else
        wineboot -i >"$WINEPREFIX/../boot.log" 2>&1 || { cat "$WINEPREFIX/../boot.log" >&2; return 1; }
    fi
    # The server stays up between programs: a start then takes 0.15 s, not 1 s.
    wineserver -p
    # Wine takes the DPI from here, not from the X server.
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
        { echo "cannot set the DPI in $WINEPREFIX" >&2; return 1; }
    if ((headless)); then
        wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /t REG_SZ /d null /f >/dev/null 2>&1 ||
            { echo "cannot choose the null graphics driver in $WINEPREFIX" >&2; return 1; }
        # The desktop that the boot made is the X driver's, where no window can be made
        # without a display: a new server makes the null driver's.
        wineserver -k
        wineserver -w
        wineserver -p
        # The services come up with the first program and keep its output open: not a
        # test's, whose reader would wait for them.
        wine reg query 'HKCU\Software\Wine\Drivers' >/dev/null 2>&1 </dev/null
    fi
    touch "$WINEPREFIX/.morvaline-booted"
}

wine_start() {
    WINE_TMP=$(mktemp -d "${TMPDIR:-/tmp}/wine-run.XXXXXX") || return 1
    WINE_SAVED_TMPDIR=${TMPDIR-unset}
    # The server's socket folder goes under TMPDIR; this keeps it in the scratch folder.
    export TMPDIR=$WINE_TMP/tmp
    mkdir -p "$TMPDIR"
    wine_boot "$WINE_TMP/prefix" "$@" || { wine_stop; return 1; }
}

wine_launch() {
    wine "$@" &
    WINE_APP_PID=$!
    WINE_PIDS+=("$WINE_APP_PID")
}

wine_stop() {
    local pid
    for pid in "${WINE_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${WINE_PIDS[@]}"; do
        wait "$pid" 2>/dev/null
    done
    WINE_PIDS=()
    if [ -n "$WINE_TMP" ]; then
        if [ -d "$WINE_TMP/prefix" ]; then
            wineserver -k 2>/dev/null
            wineserver -w 2>/dev/null
        fi
        rm -rf "$WINE_TMP"
    fi
    WINE_TMP=
    if [ "$WINE_SAVED_TMPDIR" = unset ]; then
        unset TMPDIR
    elif [ -n "$WINE_SAVED_TMPDIR" ]; then
        export TMPDIR=$WINE_SAVED_TMPDIR
    fi
    WINE_SAVED_TMPDIR=
    return 0
}
