# shellcheck shell=bash
# The Debian packages of the project, and install_missing to install those not there yet.

# Building and running the program, and nothing else (tools/run.sh).
program_packages=(
  g++ make cmake pkg-config
  qt6-base-dev libgl-dev libxcb1-dev libx11-dev libglib2.0-dev
  fonts-liberation qt6-translations-l10n
)

# What the tests need beyond that (tools/test.sh): GoogleTest; a virtual X server, window
# managers, weston and sway with XWayland, and the tools that drive and watch a desktop; the
# package checkers; mingw's binutils for the Windows resources and download; Pillow for
# the picture drawing; pkill for the desktop entry's Stop action; clang-format and git for
# the format check.
test_packages=(
  libgtest-dev googletest
  binutils-mingw-w64-x86-64
  xvfb xserver-xephyr xauth openbox xdotool x11-utils x11-xserver-utils imagemagick xrestop locales
  mutter metacity fluxbox i3-wm awesome weston sway xwayland
  dpkg-dev file lintian desktop-file-utils appstream appstream-compose man-db
  python3 python3-pil procps clang-format git
)

# The program in a browser (tools/build-web.sh) and its tests in headless Chromium, which
# puppeteer-core (from npm, tests/web/package.json) drives.
web_packages=(emscripten)
web_test_packages=(chromium nodejs)

# install_missing PACKAGE...: installs with apt-get those Debian packages that are not
# installed yet, through sudo when not root.
install_missing() {
  local package missing=()
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "Installing: ${missing[*]}"
  apt_get update -q || return
  apt_get install -y -q --no-install-recommends "${missing[@]}"
}

# apt_get ARGUMENTS...: apt-get, through sudo when not root, waiting up to
# MORVALINE_LOCK_WAIT seconds (30 min) while another program holds the package manager's
# lock, as on a fresh desktop whose updates run at first login: apt-get itself waits for
# the dpkg lock when told to; apt-get update does not wait for the lock of the package
# lists, so that one is waited for here.
apt_get() {
  local sudo="" lock="" start=$SECONDS limit=${MORVALINE_LOCK_WAIT:-1800} pause=${MORVALINE_LOCK_PAUSE:-2}
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  local lists="" status=""
  eval "$(apt-config shell lists Dir::State::Lists/d status Dir::State::status/f 2>/dev/null)"
  if [ "$1" = update ]; then
    [ -z "$lists" ] || lock=${lists%/}/lock
  else
    [ -z "$status" ] || lock=$(dirname "$status")/lock-frontend
  fi
  if [ -n "$lock" ] && lock_held "$lock"; then
    echo "Another program holds the package manager's lock; waiting for it (up to $((limit / 60)) min)."
    if [ "$1" = update ]; then
      while lock_held "$lock" && ((SECONDS - start < limit)); do sleep "$pause"; done
    fi
  fi
  local left=$((limit - (SECONDS - start)))
  ((left > 0)) || left=0
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$left" "$@"
}

# lock_held FILE: whether a program holds a lock on FILE, as the kernel's table of locks
# shows it: /proc/locks names a file by its device (major:minor, in hexadecimal) and inode.
lock_held() {
  local device inode id
  read -r device inode < <(stat -L -c '%d %i' "$1" 2>/dev/null) || return 1
  printf -v id '%02x:%02x:%s' $(((device >> 8) & 0xfff)) $(((device & 0xff) | ((device >> 12) & 0xfff00))) "$inode"
  grep -qE "(^| )$id( |\$)" /proc/locks 2>/dev/null
}
