#!/usr/bin/env bash
# Runs the tests of the x86_64 Windows build (scripts/build-windows.sh x86_64)
# under wine64, through ctest, in a Wine prefix of their own that is made
# afresh each time:  scripts/test-windows.sh [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$PWD/build-windows-x86_64
wine_dir=/usr/lib/wine
if [ ! -f "$build_dir/CTestTestfile.cmake" ]; then
  echo "test-windows.sh: build first: scripts/build-windows.sh x86_64" >&2
  exit 2
fi

export WINEPREFIX=$build_dir/wine-prefix
# No Mono or Gecko installer dialogs, no debugging chatter, and a Chinese
# locale: under it Wine's ANSI code page is 936, as on a Chinese Windows.
export WINEDLLOVERRIDES="mscoree,mshtml=d"
export WINEDEBUG=-all
export LANG=zh_CN.UTF-8
unset LC_ALL LC_CTYPE LANGUAGE DISPLAY

stop_server() { "$wine_dir/wineserver" -k </dev/null >/dev/null 2>&1 || true; }
trap stop_server EXIT

rm -rf "$WINEPREFIX"
"$wine_dir/wine64" wineboot -i </dev/null >"$build_dir/wineboot.log" 2>&1
# The session that booted the prefix cannot start some COM servers (the
# shell's folder view); the tests get a fresh one.
"$wine_dir/wineserver" -k </dev/null >/dev/null 2>&1 || true
"$wine_dir/wineserver" -w </dev/null >/dev/null 2>&1 || true
# A server kept for the whole run, and Wine's background services started
# once, all away from ctest's output pipes: a service holding such a pipe
# makes every test wait seconds for it, or ctest wait for ever.
"$wine_dir/wineserver" -p </dev/null >/dev/null 2>&1
"$wine_dir/wine64" cmd /c exit </dev/null >/dev/null 2>&1

cd "$build_dir"
ctest --output-on-failure -j2 "$@"
