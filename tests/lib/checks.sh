# shellcheck shell=bash
# What the scripted checks share: `fail` says a failed check and counts it, each script
# goes on to the end; checks_start NAME makes the scratch folder $tmp, removed on exit;
# checks_finish WHAT ends with PASS, or FAIL and status 1 when a check failed.

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

checks_start() {
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
    trap 'rm -rf "$tmp"' EXIT
}

checks_finish() {
    ((failures == 0)) || { echo "FAIL: $1: $failures failed checks" >&2; exit 1; }
    echo "PASS: $1"
}
