#!/usr/bin/env bash
# What the Debian package holds: its control fields, its files and where they go, and
# its desktop entry and AppStream data as the validators see them once unpacked.
# Usage: contents.sh path/to/morvaline_VERSION_ARCH.deb VERSION
set -u
deb=${1:?usage: contents.sh package.deb version}
version=${2:?usage: contents.sh package.deb version}
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
field() { dpkg-deb --field "$deb" "$1"; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
dpkg-deb --extract "$deb" "$tmp/root" || { echo "FAIL: dpkg-deb cannot unpack $deb" >&2; exit 1; }

for check in "Package morvaline" "Version $version" "Section games" "Priority optional" \
    "Architecture $(dpkg --print-architecture)"; do
    read -r name want <<<"$check"
    got=$(field "$name")
    [ "$got" = "$want" ] || fail "$name is '$got', expected '$want'"
done

# The long description tells it in English and in French.
description=$(field Description)
grep -q '^ Morvaline is a small desktop amusement' <<<"$description" || fail "no English description"
grep -q '^ Morvaline est un petit programme' <<<"$description" || fail "no French description"

# Depends is what dpkg-shlibdeps makes of the packaged program and the controls' font,
# nothing more or less.
mkdir -p "$tmp/shlibdeps/debian" && touch "$tmp/shlibdeps/debian/control"
expected=$(cd "$tmp/shlibdeps" && dpkg-shlibdeps -O "$tmp/root/usr/games/morvaline" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$expected" ] || fail "dpkg-shlibdeps finds no dependency of the packaged program"
expected="fonts-liberation, $expected"
[ "$(field Depends)" = "$expected" ] ||
    fail "Depends is '$(field Depends)', dpkg-shlibdeps says '$expected'"
grep -q 'libqt6widgets6' <<<"$expected" || fail "Depends lacks Qt Widgets: $expected"

# Every file, and nothing else: the program in /usr/games (Debian Policy 11.11), the rest
# where desktops, software centres, man and Debian look for it.
metainfo=$(cd "$tmp/root" && ls usr/share/metainfo/*.metainfo.xml 2>/dev/null)
listed=$(cd "$tmp/root" && find . ! -type d | sed 's|^\./||' | sort)
wanted=$(sort <<EOF_FILES
usr/games/morvaline
usr/share/applications/morvaline.desktop
usr/share/icons/hicolor/32x32/apps/morvaline.png
usr/share/man/man6/morvaline.6.gz
usr/share/doc/morvaline/copyright
usr/share/doc/morvaline/changelog.gz
${metainfo:-usr/share/metainfo/(an AppStream file)}
EOF_FILES
)
[ "$listed" = "$wanted" ] || fail "the package's files differ from those expected: $(diff <(echo "$wanted") <(echo "$listed") | grep '^[<>]' | tr '\n' ' ')"
[ -x "$tmp/root/usr/games/morvaline" ] || fail "usr/games/morvaline is not executable"
file -b "$tmp/root/usr/games/morvaline" | grep -q 'ELF.*, stripped' || fail "the program is no stripped ELF file: $(file -b "$tmp/root/usr/games/morvaline")"

# The version everywhere it is written.
zcat "$tmp/root/usr/share/doc/morvaline/changelog.gz" 2>/dev/null | head -n 1 | grep -qF "morvaline ($version) " ||
    fail "the changelog's last entry is not version $version"
if [ -n "$metainfo" ]; then
    grep -qF "<release version=\"$version\"" "$tmp/root/$metainfo" || fail "the AppStream release is not $version"
fi

# --no-net: the screenshots' and the home page's addresses are not fetched. Warnings fail.
appstreamcli validate-tree --no-net --pedantic "$tmp/root" || fail "appstreamcli validate-tree rejects the package's AppStream data"
desktop-file-validate "$tmp/root/usr/share/applications/morvaline.desktop" || fail "desktop-file-validate rejects the desktop entry"
# The manual page formats without a warning from groff.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$tmp/root/usr/share/man/man6/morvaline.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page formats with warnings: $warnings"

((failures == 0)) || { echo "FAIL: package contents: $failures failed checks" >&2; exit 1; }
echo "PASS: package contents"
