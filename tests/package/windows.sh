#!/usr/bin/env bash
# The Windows download of tools/package.sh, in scratch copies of the tools: without
# tools/build-windows.sh it says in one line that it skips it and writes nothing; with
# one (here a stand-in that links a tiny Windows program with symbols where the real build
# puts the program) it puts the program, stripped of its symbols, into dist/ beside a
# checksum that sha256sum -c accepts, the same whenever it is made; from the build folder
# that MORVALINE_WINDOWS_BUILD names, when it names one; the project's own
# build script builds the program alone for it; and a failing build fails it.
# Usage: windows.sh path/to/repository
set -u
source_root=${1:?usage: windows.sh path/to/repository}
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

checks_start package-windows
# Each case below names its build folder, if any, itself.
unset MORVALINE_WINDOWS_BUILD
# As package.sh takes it from the release date of the tree (which the scratch trees lack).
export SOURCE_DATE_EPOCH=1797940800

# tree NAME: a scratch tree with the packaging script and its helper.
tree() {
    mkdir -p "$tmp/$1/tools/lib" &&
        cp "$source_root/tools/package.sh" "$tmp/$1/tools/" &&
        cp "$source_root/tools/lib/packages.sh" "$tmp/$1/tools/lib/" &&
        echo "$tmp/$1"
}

# No build script.
root=$(tree none) || exit 1
out=$(bash "$root/tools/package.sh" --windows 2>&1)
status=$?
[ "$status" = 0 ] || fail "without tools/build-windows.sh: status $status"
[ "$(grep -c . <<<"$out")" = 1 ] && grep -q 'Windows download skipped' <<<"$out" ||
    fail "without tools/build-windows.sh it does not say in one line that it skips: $out"
[ -z "$(ls -A "$root/dist" 2>/dev/null)" ] || fail "without tools/build-windows.sh dist/ holds $(ls "$root/dist")"

# A build script that makes the program; dist/ holds an older one to be replaced.
root=$(tree built) || exit 1
cat >"$root/tools/build-windows.sh" <<'EOF'
set -e
cd "$(dirname "$0")/.."
mkdir -p build-windows/app
printf '.globl start\nstart:\n  ret\n' | x86_64-w64-mingw32-as -o build-windows/app/start.o
x86_64-w64-mingw32-ld -e start -o build-windows/app/morvaline.exe build-windows/app/start.o
EOF
mkdir -p "$root/dist" && echo old >"$root/dist/morvaline.exe"
out=$(bash "$root/tools/package.sh" --windows 2>&1) || fail "with a build script: status $?: $out"
symbols() { x86_64-w64-mingw32-objdump -t "$1" | grep -c '^\[ *[0-9]'; }
built=$root/build-windows/app/morvaline.exe
(($(symbols "$built") > 0)) || fail "the stand-in program has no symbols to strip"
# The sizes it says, where a reader finds them.
grep -qF "$root/dist/morvaline.exe, $(stat -c %s "$root/dist/morvaline.exe") bytes ($(stat -c %s "$built") before stripping)" <<<"$out" ||
    fail "it does not say the program's size, stripped and before: $out"
# A second later: the time stamp in the program's header is not the time of the strip.
sleep 1
mkdir -p "$tmp/stripped" && x86_64-w64-mingw32-strip -o "$tmp/stripped/morvaline.exe" "$built"
cmp -s "$tmp/stripped/morvaline.exe" "$root/dist/morvaline.exe" ||
    fail "dist/morvaline.exe is not the program the build script made, stripped"
[ "$(symbols "$root/dist/morvaline.exe")" = 0 ] || fail "dist/morvaline.exe keeps symbols"
(cd "$root/dist" && sha256sum --quiet -c morvaline.exe.sha256) || fail "sha256sum -c rejects dist/morvaline.exe.sha256"
[ "$(cat "$root/dist/morvaline.exe.sha256")" = "$(cd "$tmp/stripped" && sha256sum morvaline.exe)" ] ||
    fail "the checksum file is not the program's: $(cat "$root/dist/morvaline.exe.sha256")"

# A build folder chosen with MORVALINE_WINDOWS_BUILD, as the build script takes it: the
# program is taken from there.
root=$(tree elsewhere) || exit 1
cat >"$root/tools/build-windows.sh" <<'EOF'
set -e
out=$MORVALINE_WINDOWS_BUILD/app
mkdir -p "$out"
printf '.globl start\nstart:\n  ret\n' | x86_64-w64-mingw32-as -o "$out/start.o"
x86_64-w64-mingw32-ld -e start -o "$out/morvaline.exe" "$out/start.o"
EOF
out=$(MORVALINE_WINDOWS_BUILD=$tmp/windows-build bash "$root/tools/package.sh" --windows 2>&1) ||
    fail "with MORVALINE_WINDOWS_BUILD: status $?: $out"
x86_64-w64-mingw32-strip -o "$tmp/windows-build/stripped.exe" "$tmp/windows-build/app/morvaline.exe" &&
    cmp -s "$tmp/windows-build/stripped.exe" "$root/dist/morvaline.exe" ||
    fail "with MORVALINE_WINDOWS_BUILD, dist/morvaline.exe is not the program built there, stripped: $out"

# The project's own build script, with stand-ins for the packages' check and for cmake:
# the download builds the program alone, none of the tests and benchmarks beside it.
root=$(tree real) || exit 1
cp "$source_root/tools/build-windows.sh" "$root/tools/"
mkdir "$tmp/bin"
printf '#!/bin/sh\necho "install ok installed"\n' >"$tmp/bin/dpkg-query"
cat >"$tmp/bin/cmake" <<'EOF'
#!/bin/sh
echo "$*" >>"$CALLS"
[ "$1" = --build ] || exit 0
mkdir -p "$2/app"
printf '.globl start\nstart:\n  ret\n' | x86_64-w64-mingw32-as -o "$2/app/start.o"
x86_64-w64-mingw32-ld -e start -o "$2/app/morvaline.exe" "$2/app/start.o"
EOF
chmod +x "$tmp/bin/"*
out=$(PATH="$tmp/bin:$PATH" CALLS=$tmp/cmake-calls bash "$root/tools/package.sh" --windows 2>&1) ||
    fail "with tools/build-windows.sh: status $?: $out"
builds=$(grep '^--build ' "$tmp/cmake-calls")
[ "$(grep -c . <<<"$builds")" = 1 ] && grep -qE -- ' --target morvaline$' <<<"$builds" ||
    fail "tools/build-windows.sh does not build the program alone for the download: cmake $(tr '\n' ';' <"$tmp/cmake-calls")"
[ -f "$root/dist/morvaline.exe" ] || fail "with tools/build-windows.sh, no dist/morvaline.exe"

# A build script that fails, or makes no program: no download, and a failure.
n=0
for script in 'exit 3' 'true'; do
    n=$((n + 1))
    root=$(tree "failing-$n") || exit 1
    echo "$script" >"$root/tools/build-windows.sh"
    bash "$root/tools/package.sh" --windows >/dev/null 2>&1 && fail "package.sh succeeds when the build script is '$script'"
    [ ! -e "$root/dist/morvaline.exe" ] && [ ! -e "$root/dist/morvaline.exe.sha256" ] ||
        fail "with a build script '$script' dist/ holds $(ls "$root/dist")"
done

checks_finish "Windows download"
