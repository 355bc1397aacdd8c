#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Run as root
# it installs what is missing; run as an ordinary user it asks sudo for that,
# and only when something is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format
  libicu-dev icu-devtools libdbus-1-dev libgtest-dev libgmock-dev
  qt6-base-dev qt6-webengine-dev
  # running the window: a CJK font, so no text shows as boxes
  fonts-noto-cjk
  # tests: a virtual display, a session bus, window inspection
  xvfb xauth xdotool x11-utils dbus dbus-x11 python3
  # the window tests: X events from Python, screenshots, a throwaway TLS certificate
  python3-xlib imagemagick openssl
  # benchmark references
  ncdu hyperfine time
  # the window's display check and its handler of a lost display; packaging and its
  # checks; the ordinary-user check in CI
  libxcb1-dev libx11-dev dpkg-dev desktop-file-utils appstream sudo
  # the Windows build: mingw-w64 cross compilers with posix threads (and their
  # pkg-config wrappers), Wine to run the tests, and the Chinese locale, under
  # which Wine's ANSI code page is 936
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine64 locales
)

# Runs a command as root: directly when we are, through sudo otherwise.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "install-deps.sh: needs root for: $*" >&2
    exit 1
  fi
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

# --- Only what is missing, and sudo only then ---
missing=()
for package in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  ensure_chinese_locale
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y "${missing[@]}"
  ensure_chinese_locale
  exit 0
fi
if ! command -v sudo >/dev/null; then
  echo "install-deps.sh: packages missing: ${missing[*]}; install them as root (apt-get install ${missing[*]})" >&2
  exit 1
fi
echo "install-deps.sh: installing the missing packages with sudo: ${missing[*]}" >&2
sudo DEBIAN_FRONTEND=noninteractive apt-get update
sudo DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
ensure_chinese_locale
