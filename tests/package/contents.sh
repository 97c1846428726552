#!/usr/bin/env bash
# What the Debian package holds: its control fields, its files and where they go, and
# its desktop entry and AppStream data as the validators see them once unpacked.
# Usage: contents.sh path/to/morvaline_VERSION_ARCH.deb VERSION
set -u
deb=${1:?usage: contents.sh package.deb version}
version=${2:?usage: contents.sh package.deb version}
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
field() { dpkg-deb --field "$deb" "$1"; }

checks_start package
dpkg-deb --extract "$deb" "$tmp/root" || { echo "FAIL: dpkg-deb cannot unpack $deb" >&2; exit 1; }

for check in "Package morvaline" "Version $version" "Section games" "Priority optional" \
    "Architecture $(dpkg --print-architecture)"; do
    read -r name want <<<"$check"
    got=$(field "$name")
    [ "$got" = "$want" ] || fail "$name is '$got', expected '$want'"
done

# The long description tells it in English, in one language as Debian's fields are (the
# French one is the AppStream data's): none of French's commonest words in it.
description=$(field Description)
grep -q '^ Morvaline is a small desktop amusement' <<<"$description" || fail "no English description"
french=$(grep -owiE '(est|les|des|une|pour|dans|sur|et|de|du|la|le|un)' <<<"$description" | sort -u | tr '\n' ' ')
[ -z "$french" ] || fail "the description is not in English alone: it has $french"

# Depends is what dpkg-shlibdeps makes of the packaged program, the controls' font, Qt's
# French texts and procps (pkill, for the desktop entry's Stop action), nothing more or less.
mkdir -p "$tmp/shlibdeps/debian" && touch "$tmp/shlibdeps/debian/control"
expected=$(cd "$tmp/shlibdeps" && dpkg-shlibdeps -O "$tmp/root/usr/games/morvaline" 2>/dev/null |
    sed -n 's/^shlibs:Depends=//p')
[ -n "$expected" ] || fail "dpkg-shlibdeps finds no dependency of the packaged program"
[ "$(field Depends)" = "fonts-liberation, qt6-translations-l10n, procps, $expected" ] ||
    fail "Depends is '$(field Depends)', expected fonts-liberation, qt6-translations-l10n, procps and what dpkg-shlibdeps says: '$expected'"
grep -q 'libqt6widgets6' <<<"$expected" || fail "Depends lacks Qt Widgets: $expected"

# Every file, and nothing else: the program in /usr/games (Debian Policy 11.11), the rest
# where desktops, software centres, man and Debian look for it.
metainfo=$(cd "$tmp/root" && ls usr/share/metainfo/*.metainfo.xml 2>/dev/null)
listed=$(cd "$tmp/root" && find . ! -type d | sed 's|^\./||' | sort)
wanted=$(sort <<EOF_FILES
usr/games/morvaline
usr/share/applications/morvaline.desktop
usr/share/icons/hicolor/32x32/apps/morvaline.png
usr/share/icons/hicolor/48x48/apps/morvaline.png
usr/share/icons/hicolor/64x64/apps/morvaline.png
usr/share/icons/hicolor/128x128/apps/morvaline.png
usr/share/icons/hicolor/256x256/apps/morvaline.png
usr/share/man/man6/morvaline.6.gz
usr/share/doc/morvaline/copyright
usr/share/doc/morvaline/changelog.gz
usr/share/lintian/overrides/morvaline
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
zcat "$tmp/root/usr/share/man/man6/morvaline.6.gz" 2>/dev/null | head -n 1 | grep -qF "\"Morvaline $version\"" ||
    fail "the manual page is not of version $version"

# --no-net: the screenshots' and the home page's addresses are not fetched. Warnings fail.
appstreamcli validate-tree --no-net --pedantic "$tmp/root" || fail "appstreamcli validate-tree rejects the package's AppStream data"
desktop-file-validate "$tmp/root/usr/share/applications/morvaline.desktop" || fail "desktop-file-validate rejects the desktop entry"

# A software centre's catalogue made from the package's tree, as a distribution makes it,
# lists the component with its icon in the sizes the centres show, and has no issue.
if [ -n "$metainfo" ]; then
    id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$tmp/root/$metainfo")
    report=$(appstreamcli compose --no-net --no-color --print-report=full --result-root="$tmp/catalogue" \
        --origin=morvaline "$tmp/root" 2>&1) || fail "appstreamcli compose fails on the package's tree: $report"
    grep -qE '^ *[EWI]: ' <<<"$report" && fail "appstreamcli compose reports issues: $report"
    catalogue=$(zcat "$tmp/catalogue/usr/share/swcatalog/xml/morvaline.xml.gz" 2>/dev/null)
    grep -qF "<id>$id</id>" <<<"$catalogue" || fail "the catalogue does not list $id: $catalogue"
    for size in 64 128; do
        grep -qF "<icon type=\"cached\" width=\"$size\" height=\"$size\">" <<<"$catalogue" ||
            fail "the catalogue has no $size px icon of $id"
        [ -f "$tmp/catalogue/usr/share/swcatalog/icons/morvaline/${size}x$size/$id.png" ] ||
            fail "the catalogue's $size px icon file is missing"
    done
fi

# Where the package points a reader: no web address until the project has a home.
addresses=$(cd "$tmp/root" && grep -rIoE 'https?://[^ "<>]+' . | grep -v 'debian.org/doc/packaging-manuals/copyright-format')
[ -z "$addresses" ] || fail "the package holds web addresses: $addresses"
[ -z "$(field Homepage)" ] || fail "Homepage is '$(field Homepage)'"

# The licence: MIT, the same in the copyright file and the AppStream data.
copyright=$tmp/root/usr/share/doc/morvaline/copyright
grep -qx 'License: Expat' "$copyright" || fail "the copyright file does not give the Expat licence"
grep -qx 'Copyright: 2026 The Morvaline developers' "$copyright" || fail "the copyright file names no holder"
if [ -n "$metainfo" ]; then
    grep -qF '<project_license>MIT</project_license>' "$tmp/root/$metainfo" || fail "the AppStream data gives no MIT licence"
fi

# The desktop entry tells what it is in English and in French, and has the Stop action.
entry=$tmp/root/usr/share/applications/morvaline.desktop
for key in Comment 'Comment\[fr\]' GenericName 'GenericName\[fr\]'; do
    grep -qE "^$key=." "$entry" || fail "the desktop entry has no $key"
done
# The words a search of the desktop finds it by: English, and French on a French desktop.
for line in 'Keywords=penguin;loukoum;wizard;installation;' 'Keywords[fr]=pingouin;loukoum;assistant;installation;'; do
    grep -qxF "$line" "$entry" || fail "the desktop entry has not $line: $(grep '^Keywords' "$entry" | tr '\n' ' ')"
done
grep -qx 'Actions=stop;' "$entry" && grep -qx '\[Desktop Action stop\]' "$entry" ||
    fail "the desktop entry has no Stop action"
# The manual page formats without a warning from groff.
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$tmp/root/usr/share/man/man6/morvaline.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page formats with warnings: $warnings"

checks_finish "package contents"
