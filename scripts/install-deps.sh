#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (run as root).
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format
  libicu-dev libdbus-1-dev libgtest-dev libgmock-dev
  qt6-base-dev qt6-webengine-dev
  # running the window: a CJK font, so no text shows as boxes
  fonts-noto-cjk
  # tests: a virtual display, a session bus, window inspection
  xvfb xauth xdotool x11-utils dbus dbus-x11 python3
  # the window tests: X events from Python, screenshots, a throwaway TLS certificate
  python3-xlib imagemagick openssl
  # benchmark references
  ncdu hyperfine time
  # the Windows build: mingw-w64 cross compilers with posix threads (and their
  # pkg-config wrappers), Wine to run the tests, and the Chinese locale, under
  # which Wine's ANSI code page is 936
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools
  wine wine64 locales
)

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps.sh: run as root (sudo) to install packages" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${packages[@]}"

# zh_CN.UTF-8, generated once.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  sed -i 's/^# *\(zh_CN\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen
fi
