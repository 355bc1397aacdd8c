#!/usr/bin/env bash
# Installs the Debian 12 packages that appdu needs, in two sets:
#   run    building and running the window and the console report (./run.sh)
#   test   everything else the tests, the benchmarks, the package checks and
#          the Windows build need (./test.sh installs both sets)
# Run as root it installs what is missing; run as an ordinary user it asks
# sudo for that, and only when something is missing. When another apt or
# dpkg (automatic updates, say) holds the package lock, it waits for it.
#   scripts/install-deps.sh [run|test]      install (run by default)
#   scripts/install-deps.sh --print run|test
#                                           print one set, one package a line
set -euo pipefail

run_packages=(
  # compilers and build tools
  build-essential cmake ninja-build pkg-config
  # the libraries the programs are built against
  libicu-dev icu-devtools libdbus-1-dev libxcb1-dev libx11-dev qt6-base-dev qt6-webengine-dev
  # a CJK font, so that no text of the window shows as boxes
  fonts-noto-cjk
)

test_packages=(
  # 32-bit Windows programs under Wine: it upgrades some amd64 libraries, so
  # it is installed first, on its own
  wine32:i386
  # the tests themselves, and the format check
  libgtest-dev libgmock-dev clang-format
  # a virtual display, a session bus, window inspection
  xvfb xauth xdotool x11-utils dbus dbus-x11 python3
  # the window tests: X events from Python, screenshots, a throwaway TLS certificate
  python3-xlib imagemagick openssl
  # benchmark references
  ncdu hyperfine time
  # packaging and its checks; the ordinary-user check in CI
  dpkg-dev desktop-file-utils appstream lintian man-db sudo
  # the Windows build: mingw-w64 cross compilers with posix threads (and their
  # pkg-config wrappers), Wine to run the tests, and the Chinese locale, under
  # which Wine's ANSI code page is 936
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine64 locales
)

# How long to wait for another package manager to let go of the lock.
lock_timeout=${APPDU_APT_LOCK_TIMEOUT:-900}

usage() {
  echo "usage: scripts/install-deps.sh [run|test] | --print run|test" >&2
  exit 2
}

print_set() {
  case "$1" in
    run) printf '%s\n' "${run_packages[@]}" ;;
    test) printf '%s\n' "${test_packages[@]}" ;;
    *) usage ;;
  esac
}

set_name=run
case "${1:-}" in
  --print)
    [ $# -eq 2 ] || usage
    print_set "$2"
    exit 0
    ;;
  run | test | '')
    [ $# -le 1 ] || usage
    set_name=${1:-run}
    ;;
  *) usage ;;
esac

# Runs a command as root: directly when we are, through sudo otherwise.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "install-deps.sh: needs root (or sudo) for: $*" >&2
    exit 1
  fi
}

apt_get() {
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_timeout" "$@"
  else
    sudo DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_timeout" "$@"
  fi
}

# apt-get update, waiting for the package lists' lock too, which apt-get
# update does not wait for by itself.
update_package_lists() {
  local waited=0 errors
  errors=$(mktemp)
  until apt_get update 2>"$errors"; do
    cat "$errors" >&2
    if [ "$waited" -ge "$lock_timeout" ] || ! grep -q 'Could not get lock' "$errors"; then
      rm -f "$errors"
      echo "install-deps.sh: apt-get update failed" >&2
      exit 1
    fi
    echo "install-deps.sh: another package manager holds the lock; waiting for it" >&2
    sleep 10
    waited=$((waited + 10))
  done
  cat "$errors" >&2
  rm -f "$errors"
}

installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}

# zh_CN.UTF-8, generated once.
ensure_chinese_locale() {
  if locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
    return 0
  fi
  as_root sed -i 's/^# *\(zh_CN\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  if ! grep -qx 'zh_CN.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen
}

wanted=("${run_packages[@]}")
if [ "$set_name" = test ]; then
  wanted+=("${test_packages[@]}")
fi
missing=()
for package in "${wanted[@]}"; do
  installed "$package" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null; then
    echo "install-deps.sh: packages missing: ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
    exit 1
  fi
  echo "install-deps.sh: installing the missing packages: ${missing[*]}" >&2
  # Packages of another architecture need it known to dpkg before apt reads its lists.
  for package in "${missing[@]}"; do
    case "$package" in
      *:i386)
        dpkg --print-foreign-architectures | grep -qx i386 || as_root dpkg --add-architecture i386
        ;;
    esac
  done
  update_package_lists
  rest=()
  for package in "${missing[@]}"; do
    if [ "$package" = wine32:i386 ]; then
      apt_get install -y wine32:i386
    else
      rest+=("$package")
    fi
  done
  if [ ${#rest[@]} -gt 0 ]; then
    apt_get install -y "${rest[@]}"
  fi
fi
if [ "$set_name" = test ]; then
  ensure_chinese_locale
fi
