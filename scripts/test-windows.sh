#!/usr/bin/env bash
# Runs the tests of a Windows build (scripts/build-windows.sh ARCH) through
# ctest, x86_64's under wine64 and i686's under wine (Debian's wine32:i386),
# in a Wine prefix of their own that is made afresh each time:
#   scripts/test-windows.sh [x86_64|i686] [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
arch=x86_64
case "${1:-}" in
  x86_64 | i686)
    arch=$1
    shift
    ;;
esac
build_dir=$PWD/build-windows-$arch
wine_dir=/usr/lib/wine
if [ "$arch" = i686 ]; then
  wine=/usr/bin/wine
  if [ "$(dpkg-query -W -f '${Status}' wine32:i386 2>/dev/null)" != 'install ok installed' ]; then
    echo "test-windows.sh: 32-bit programs need wine32:i386 (scripts/install-deps.sh installs it)" >&2
    exit 2
  fi
else
  wine=$wine_dir/wine64
fi
if [ ! -f "$build_dir/CTestTestfile.cmake" ]; then
  echo "test-windows.sh: build first: scripts/build-windows.sh $arch" >&2
  exit 2
fi

export WINEPREFIX=$build_dir/wine-prefix
# No Mono or Gecko installer dialogs, no debugging chatter, and a Chinese
# locale: under it Wine's ANSI code page is 936, as on a Chinese Windows.
export WINEDLLOVERRIDES="mscoree,mshtml=d"
export WINEDEBUG=-all
export LANG=zh_CN.UTF-8
unset LC_ALL LC_CTYPE LANGUAGE DISPLAY

# A virtual display of the run's own for the window tests, which draw real
# windows.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
if [ ! -s "$display_file" ]; then
  echo "test-windows.sh: Xvfb did not start" >&2
  exit 1
fi
window_display=:$(cat "$display_file")

stop_server() {
  "$wine_dir/wineserver" -k </dev/null >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap stop_server EXIT

rm -rf "$WINEPREFIX"
"$wine" wineboot -i </dev/null >"$build_dir/wineboot.log" 2>&1
# The session that booted the prefix cannot start some COM servers (the
# shell's folder view); the tests get a fresh one.
"$wine_dir/wineserver" -k </dev/null >/dev/null 2>&1 || true
"$wine_dir/wineserver" -w </dev/null >/dev/null 2>&1 || true
# A server kept for the whole run, and Wine's background services started
# once, all away from ctest's output pipes: a service holding such a pipe
# makes every test wait seconds for it, or ctest wait for ever.
"$wine_dir/wineserver" -p </dev/null >/dev/null 2>&1
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

cd "$build_dir"
# Now and then Wine fails to start a program at all (no output, exit code 1,
# in a hundredth of a second); a test that fails gets a second run, and the
# log shows both.
ctest --output-on-failure -j2 --repeat until-pass:2 -LE window "$@"

# The window tests, in a session of their own on the display: Wine's desktop
# belongs to the session that first needs one, and the session above has no
# display (a file manager started there by a reveal test would hold ctest's
# output open for ever).
"$wine_dir/wineserver" -k </dev/null >/dev/null 2>&1 || true
"$wine_dir/wineserver" -w </dev/null >/dev/null 2>&1 || true
export DISPLAY=$window_display
"$wine_dir/wineserver" -p </dev/null >/dev/null 2>&1
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
ctest --output-on-failure -j2 --repeat until-pass:2 -L window "$@"
