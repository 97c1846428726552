#!/usr/bin/env bash
# install_missing of tools/lib/packages.sh with a stand-in apt-get, and the package manager's
# locks in a scratch folder that apt-config names, held by another program: it says that
# it waits; apt-get is asked to wait for the dpkg lock itself, for as long as the limit
# allows, and the lock of the package lists, which apt-get update does not wait for, is
# waited for before it; another failure, or a lock held past the limit, fails it at once.
# Usage: lock.sh path/to/repository
set -u
root=${1:?usage: lock.sh path/to/repository}
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
checks_start package-lock
mkdir "$tmp/bin" "$tmp/lists" "$tmp/dpkg"
touch "$tmp/lists/lock" "$tmp/dpkg/lock-frontend"
# No package is installed; sudo, where the test is not root, runs the command.
printf '#!/bin/sh\nexit 1\n' >"$tmp/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/bin/sudo"
printf '#!/bin/sh\necho "lists='\''%s/lists/'\''"; echo "status='\''%s/dpkg/status'\''"\n' "$tmp" "$tmp" >"$tmp/bin/apt-config"
# apt-get as Debian's: it waits for the dpkg lock as long as DPkg::Lock::Timeout says,
# and not at all for the lists' lock (apt-get update); then $THEN happens.
cat >"$tmp/bin/apt-get" <<'EOF_APT'
#!/bin/sh
echo "$*" >>"$CALLS"
timeout=0 lock=$LOCKS/dpkg/lock-frontend
for argument; do
    case "$argument" in
    DPkg::Lock::Timeout=*) timeout=${argument#*=} ;;
    update) lock=$LOCKS/lists/lock timeout=0 ;;
    esac
done
flock -w "$timeout" "$lock" true || { echo "E: Could not get lock $lock" >&2; exit 100; }
[ "$THEN" = ok ] && exit 0
echo "E: Unable to locate package $THEN" >&2
exit 100
EOF_APT
chmod +x "$tmp/bin/"*

# hold LOCK SECONDS: another program holds the lock (lists or dpkg) for that long.
# The holder is the sleep itself (no fork), so that ending it frees the lock.
hold() {
    local file=$tmp/lists/lock
    [ "$1" = dpkg ] && file=$tmp/dpkg/lock-frontend
    rm -f "$tmp/held"
    flock --no-fork "$file" sh -c "touch '$tmp/held'; exec sleep $2" >/dev/null 2>&1 &
    holder=$!
    while [ ! -e "$tmp/held" ]; do sleep 0.05; done
}

# run THEN [LIMIT]: install_missing of one package; prints its status.
run() {
    : >"$tmp/calls"
    (
        export PATH="$tmp/bin:$PATH" CALLS=$tmp/calls LOCKS=$tmp THEN=$1 MORVALINE_LOCK_PAUSE=0.1 MORVALINE_LOCK_WAIT=${2:-1800}
        source "$root/tools/lib/packages.sh"
        install_missing some-package >"$tmp/out" 2>"$tmp/err"
    )
    echo $?
}
# Each call of apt-get asks it to wait for the dpkg lock, up to what is left of 30 min.
asked_to_wait() {
    ! grep -vqE '^-o DPkg::Lock::Timeout=1(7[89][0-9]|800) ' "$tmp/calls"
}
calls() { sed 's/^-o DPkg::Lock::Timeout=[0-9]* //' "$tmp/calls"; }
install='install -y -q --no-install-recommends some-package'

# The lists' lock held 2 s: waited for, then update and install.
hold lists 2
[ "$(run ok)" = 0 ] || fail "with the lists' lock held: failed: $(cat "$tmp/err")"
[ "$(calls)" = "$(printf 'update -q\n%s' "$install")" ] && asked_to_wait ||
    fail "with the lists' lock held, apt-get was called so: $(tr '\n' ';' <"$tmp/calls" | head -c 300)"
grep -q 'waiting' "$tmp/out" || fail "with the lists' lock held, it does not say that it waits: $(cat "$tmp/out")"
wait "$holder"

# The dpkg lock held 2 s: apt-get waits for it, asked to.
hold dpkg 2
[ "$(run ok)" = 0 ] || fail "with the dpkg lock held: failed: $(cat "$tmp/err")"
[ "$(calls)" = "$(printf 'update -q\n%s' "$install")" ] && asked_to_wait ||
    fail "with the dpkg lock held, apt-get was called so: $(tr '\n' ';' <"$tmp/calls" | head -c 300)"
grep -q 'waiting' "$tmp/out" || fail "with the dpkg lock held, it does not say that it waits: $(cat "$tmp/out")"
wait "$holder"

# No lock held: nothing said about one.
[ "$(run ok)" = 0 ] && ! grep -q 'waiting' "$tmp/out" || fail "with no lock held: $(cat "$tmp/out" "$tmp/err")"

[ "$(run no-such-package)" != 0 ] || fail "a package apt-get cannot find does not fail it"
[ "$(calls)" = "update -q" ] ||
    fail "after another failure apt-get was called again: $(tr '\n' ';' <"$tmp/calls" | head -c 300)"
grep -q 'Unable to locate package' "$tmp/err" || fail "apt-get's error is not shown: $(cat "$tmp/err")"

# Held past the limit: apt-get is called once, and its error fails it.
hold lists 30
[ "$(run ok 0)" != 0 ] || fail "the lists' lock held past the limit does not fail it"
[ "$(calls)" = "update -q" ] || fail "past the limit apt-get was called so: $(tr '\n' ';' <"$tmp/calls" | head -c 300)"
grep -q 'Could not get lock' "$tmp/err" || fail "past the limit apt-get's error is not shown: $(cat "$tmp/err")"
kill "$holder"

checks_finish "package manager's lock"
