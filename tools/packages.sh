# shellcheck shell=bash
# The Debian packages of the project, and install_missing to install those not there yet.

# Building and running the program, and nothing else (tools/run.sh).
program_packages=(
  g++ make cmake pkg-config
  qt6-base-dev libgl-dev libxcb1-dev libx11-dev
  fonts-liberation
)

# What the tests need beyond that (tools/test.sh): GoogleTest; a virtual X server, window
# managers, weston with XWayland, and the tools that drive and watch a desktop; the
# package checkers; mingw's binutils for the Windows resources and download; Pillow for
# the picture drawing; pkill for the desktop entry's Stop action.
test_packages=(
  libgtest-dev googletest
  binutils-mingw-w64-x86-64
  xvfb xauth openbox xdotool x11-utils x11-xserver-utils imagemagick xrestop locales
  mutter metacity fluxbox i3-wm awesome weston xwayland
  dpkg-dev file lintian desktop-file-utils appstream appstream-compose man-db
  python3 python3-pil procps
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

# apt_get ARGUMENTS...: apt-get, through sudo when not root, waiting while another program
# holds the package manager's lock (on a fresh desktop the updates run at first login).
apt_get() {
  local sudo="" errors status waited=0 limit=${MORVALINE_LOCK_WAIT:-1800} pause=${MORVALINE_LOCK_PAUSE:-10}
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  errors=$(mktemp)
  while :; do
    status=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || status=$?
    if ((status != 0)) && ((waited < limit)) && grep -qiE 'could not (get|open) lock|unable to acquire|lock-frontend|another process using it' "$errors"; then
      ((waited == 0)) && echo "Another program holds the package manager's lock; waiting for it (up to $((limit / 60)) min)."
      sleep "$pause"
      waited=$((waited + pause))
      continue
    fi
    cat "$errors" >&2
    rm -f "$errors"
    return "$status"
  done
}
