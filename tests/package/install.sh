#!/usr/bin/env bash
# The Debian package installed on this machine as a user would: dpkg -i puts the program
# on a user's PATH, the desktop entry's command found there runs the wizard on a private
# desktop, and dpkg -r, and dpkg -P after a second install, take away every file the
# package brought. The package is purged on any exit of this script, failures included.
# Needs root: skipped (status 77) otherwise, and when morvaline is already installed
# here by someone else (that install is left alone).
# Usage: install.sh path/to/morvaline_VERSION_ARCH.deb
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../lib/program.sh"
deb=${1:?usage: install.sh package.deb}
[ -f "$deb" ] || desk_die "$deb is not a file"
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
# Set while this test may have left the package installed; a later run purges it.
marker=$deb.installed-by-test

if [ "$(id -u)" != 0 ]; then
    echo "SKIP: installing a package needs root"
    exit 77
fi

pk_status() { dpkg-query -W -f='${db:Status-Status}' morvaline 2>/dev/null; }
pk_installed() { [ -n "$(pk_status)" ] && [ "$(pk_status)" != not-installed ]; }

# dpkg, waiting while another program (apt, another test) holds its lock.
pk_dpkg() {
    local out i
    for ((i = 0; i < 90; i++)); do
        out=$(dpkg "$@" 2>&1) && return 0
        grep -qi 'lock' <<<"$out" || { echo "$out" >&2; return 1; }
        sleep 2
    done
    echo "$out" >&2
    return 1
}

pk_cleanup() {
    if [ -e "$marker" ]; then
        pk_installed && { pk_dpkg --purge morvaline || echo "FAIL: cannot purge morvaline" >&2; }
        pk_installed || rm -f "$marker"
    fi
}

# One run at a time on this machine, whichever checkout it comes from.
exec 9>/var/lock/morvaline-package-test.lock
flock -w 300 9 || desk_die "another run of this test holds /var/lock/morvaline-package-test.lock"

if [ -e "$marker" ]; then
    desk_log "purging the package left by an earlier run of this test"
    pk_cleanup
fi
if pk_installed; then
    echo "SKIP: morvaline is already installed here ($(pk_status)); this test leaves it alone"
    exit 77
fi

desk_start
trap 'desk_cleanup; pk_cleanup' EXIT

# Every path the package holds, without the leading ".".
paths=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^\.\?$' | sort -u)
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv | awk '$1 !~ /^d/ { print $NF }' | sed 's|^\./|/|' | sort)
[ -n "$files" ] || desk_die "no file in $deb"

# What is there of the package's paths, and what is in each folder that holds one of its
# files. mimeinfo.cache is rewritten by desktop-file-utils' trigger whenever any desktop
# entry comes or goes; it belongs to that trigger.
pk_snapshot() {
    local path
    while read -r path; do
        if [ -d "$path" ]; then echo "dir $path"; elif [ -e "$path" ]; then echo "file $path"; else echo "none $path"; fi
    done <<<"$paths"
    while read -r path; do
        [ -d "$path" ] && find "$path" -mindepth 1 -maxdepth 1 ! -name mimeinfo.cache | sort | sed 's/^/in /'
    done <<<"$(xargs -n 1 dirname <<<"$files" | sort -u)"
}

before=$(pk_snapshot)
while read -r path; do
    [ -e "$path" ] && desk_die "$path is there before the package is installed"
done <<<"$files"

pk_install() {
    touch "$marker"
    pk_dpkg --install "$deb" || desk_die "dpkg --install $deb failed"
    [ "$(pk_status)" = installed ] || desk_die "morvaline is '$(pk_status)' after dpkg --install"
    [ "$(dpkg -L morvaline | while read -r p; do [ -d "$p" ] || echo "$p"; done | sort)" = "$files" ] ||
        desk_fail "dpkg -L lists other files than the package holds"
    # Every installed file has the checksum the package gives it.
    local changed
    changed=$(dpkg --verify morvaline 2>&1)
    [ -z "$changed" ] || desk_fail "dpkg --verify: $changed"
}

# pk_check_gone HOW: after a removal, nothing of the package is left.
pk_check_gone() {
    local after
    [ "$(pk_status)" = not-installed ] || [ -z "$(pk_status)" ] ||
        desk_fail "morvaline is '$(pk_status)' after $1"
    after=$(pk_snapshot)
    [ "$after" = "$before" ] ||
        desk_fail "after $1 the machine differs: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ';')"
}

# --- Install, then run it as a user's desktop would ------------------------------------
pk_install
desk_log "installed $(basename "$deb")"

# The PATH Debian gives a user's session (root's lacks /usr/games).
user_path=$(sed -n 's/^ENV_PATH[[:space:]]*PATH=//p' /etc/login.defs)
user_path=${user_path:-/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games}
command=$(sed -n '/^\[Desktop Entry\]/,/^\[Desktop Action/s/^Exec=//p' /usr/share/applications/morvaline.desktop)
[ "$command" = morvaline ] || desk_fail "the desktop entry runs '$command', expected morvaline"
app=$(PATH=$user_path command -v "$command") || desk_die "'$command' is not on the user PATH $user_path"
[ "$app" = /usr/games/morvaline ] || desk_fail "'$command' on the user PATH is $app, expected /usr/games/morvaline"

mv_start "$app"
[ "$(readlink "/proc/$DESK_APP_PID/exe")" = /usr/games/morvaline ] ||
    desk_fail "the wizard's process runs $(readlink "/proc/$DESK_APP_PID/exe"), not /usr/games/morvaline"
read -r _ _ w h m _ <<<"$(desk_geometry "$MV_WIZARD")"
[ "$w $h $m" = "312 213 IsViewable" ] || desk_fail "the wizard's client is ${w}x${h} ($m), expected 312x213 shown"
mv_step 2-name desk_key Return
desk_click_close_box "$MV_WIZARD"
desk_wait_exit "$DESK_APP_PID" 3 || desk_die "the installed program still runs 3 s after a click on the close box"
[ "$DESK_STATUS" = 0 ] || desk_fail "the installed program ended with status $DESK_STATUS"

# --- Remove; then install again and purge ------------------------------------------------
pk_dpkg --remove morvaline || desk_die "dpkg --remove failed"
pk_check_gone "dpkg --remove"
pk_dpkg --purge morvaline || desk_fail "dpkg --purge after dpkg --remove failed"

pk_install
pk_dpkg --purge morvaline || desk_die "dpkg --purge failed"
pk_check_gone "dpkg --purge"
pk_installed || rm -f "$marker"

desk_finish "package install"
