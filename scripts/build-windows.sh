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

# The programs must stand alone: they may import system DLLs only.
objdump=$arch-w64-mingw32-objdump
for program in "$build_dir/ui/win32/appdu.exe" "$build_dir/ui/report/appdu-report.exe"; do
  imports=$("$objdump" -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
  unexpected=$(echo "$imports" | grep -v -i -x -E \
    '(kernel32|user32|gdi32|shell32|ole32|oleaut32|advapi32|comctl32|comdlg32|shlwapi|urlmon|msvcrt|ntdll|api-ms-win-[a-z0-9-]+)\.dll' || true)
  if [ -n "$unexpected" ]; then
    echo "build-windows.sh: $program needs DLLs that Windows does not have:" $unexpected >&2
    exit 1
  fi
done

# The release archive: both programs, a short read-me in Chinese (UTF-8
# with a byte-order mark, so that Notepad reads it as UTF-8 whatever the
# system's code page; Windows line ends) and the licences (appdu's, and those
# of what the programs are linked with), in dist/appdu-VERSION-windows-ARCH.zip.
version=$(sed -n 's/^project(appdu VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=appdu-$version-windows-$arch
stage=$build_dir/dist/$name
rm -rf "$stage"
mkdir -p "$stage" dist
cp "$build_dir/ui/win32/appdu.exe" "$build_dir/ui/report/appdu-report.exe" "$stage/"
# Without the debugging information the build keeps.
"$arch-w64-mingw32-strip" "$stage/appdu.exe" "$stage/appdu-report.exe"
{
  printf '\xEF\xBB\xBF'
  sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e 's/$/\r/' ui/win32/readme-zh.txt
} >"$stage/readme-zh.txt"
sed -e 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed -e 's/$/\r/' data/copyright >"$stage/copyright.txt"
rm -f "dist/$name.zip"
(cd "$build_dir/dist" && python3 -m zipfile -c "$OLDPWD/dist/$name.zip" "$name")
echo "build-windows.sh: dist/$name.zip"
