#!/usr/bin/env bash
# Cross-builds the Windows programs and the tests with mingw-w64 into
# build-windows-ARCH/ (run from anywhere; extra arguments go to cmake):
#   scripts/build-windows.sh x86_64|i686 [cmake arguments]
# GoogleTest is built from Debian's sources for the target once, into
# build-windows-ARCH/googletest/.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${1:-}
case "$arch" in
  x86_64 | i686) shift ;;
  *)
    echo "usage: scripts/build-windows.sh x86_64|i686 [cmake arguments]" >&2
    exit 2
    ;;
esac

build_dir=build-windows-$arch
toolchain=$PWD/cmake/toolchain-$arch-w64-mingw32.cmake
gtest_prefix=$PWD/$build_dir/googletest
jobs=${APPDU_BUILD_JOBS:-2}

if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build_dir/googletest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix"
  cmake --build "$build_dir/googletest-build" --parallel "$jobs"
  cmake --install "$build_dir/googletest-build"
fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DAPPDU_GTEST_PREFIX="$gtest_prefix" "$@"
cmake --build "$build_dir" --parallel "$jobs"
