#!/usr/bin/env bash
# install_missing of tools/lib/packages.sh with a stand-in apt-get: while another program
# holds the package manager's lock it waits and tries again, and gets there; another
# failure, or a lock held past the limit, fails it at once.
# Usage: lock.sh path/to/repository
set -u
root=${1:?usage: lock.sh path/to/repository}
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
checks_start package-lock
mkdir "$tmp/bin"
# No package is installed; sudo, where the test is not root, runs the command.
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/bin/sudo"
# apt-get: the first $LOCKED calls find the lock held, then $THEN happens.
cat >"$tmp/bin/apt-get" <<'EOF_APT'
#!/bin/sh
echo "$*" >>"$CALLS"
n=$(wc -l <"$CALLS")
if [ "$n" -le "$LOCKED" ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (unattended-upgr)" >&2
    echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
    exit 100
fi
[ "$THEN" = ok ] && exit 0
echo "E: Unable to locate package $THEN" >&2
exit 100
EOF_APT
chmod +x "$tmp/bin/"*

# run LOCKED THEN [LIMIT]: install_missing of one package; prints its status.
run() {
    : >"$tmp/calls"
    (
        export PATH="$tmp/bin:$PATH" CALLS=$tmp/calls LOCKED=$1 THEN=$2 MORVALINE_LOCK_PAUSE=0 MORVALINE_LOCK_WAIT=${3:-1800}
        source "$root/tools/lib/packages.sh"
        install_missing some-package >"$tmp/out" 2>"$tmp/err"
    )
    echo $?
}

[ "$(run 2 ok)" = 0 ] || fail "with the lock held twice: failed: $(cat "$tmp/err")"
[ "$(cat "$tmp/calls")" = "$(printf 'update -q\nupdate -q\nupdate -q\ninstall -y -q --no-install-recommends some-package')" ] ||
    fail "with the lock held twice, apt-get was called so: $(tr '\n' ';' <"$tmp/calls")"
grep -q 'waiting' "$tmp/out" || fail "it does not say that it waits for the lock: $(cat "$tmp/out")"

[ "$(run 0 no-such-package)" != 0 ] || fail "a package apt-get cannot find does not fail it"
[ "$(wc -l <"$tmp/calls")" = 1 ] || fail "after another failure apt-get was called again: $(tr '\n' ';' <"$tmp/calls")"
grep -q 'Unable to locate package' "$tmp/err" || fail "apt-get's error is not shown: $(cat "$tmp/err")"

[ "$(run 5 ok 0)" != 0 ] || fail "a lock held past the limit does not fail it"
[ "$(wc -l <"$tmp/calls")" = 1 ] || fail "past the limit apt-get was called again: $(tr '\n' ';' <"$tmp/calls")"

checks_finish "package manager's lock"
