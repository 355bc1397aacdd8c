#!/usr/bin/env bash
# Installs what the build and tests need (Debian 12; both package sets of
# scripts/install-deps.sh; as an ordinary user it asks sudo only when a
# package is missing), builds, and runs every test: the whole
# suite under a virtual display and a session bus, then the core tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer. In CI (as root, with
# CI=true) it also builds the Debian package and checks it installed, and
# checks the README's ./run.sh as a new ordinary user.
#
#   ./test.sh --quick   the edit-build-test loop: the layer check, then the
#                       Linux core tests alone, built into build-core/ (no
#                       install, no window, no Windows, no sanitizers)
set -euo pipefail
cd "$(dirname "$0")"
quick=false
if [ "${1:-}" = --quick ]; then
  quick=true
elif [ $# -gt 0 ]; then
  echo "usage: ./test.sh [--quick]" >&2
  exit 2
fi
if [ "$quick" = false ] && [ "${APPDU_SKIP_INSTALL:-}" != 1 ]; then
  scripts/install-deps.sh test
fi

# Every #include against the layers' directions, before anything is built.
scripts/check_layers.py

if [ "$quick" = true ]; then
  scripts/build.sh build-core -DAPPDU_BUILD_GUI=OFF
  (cd build-core && dbus-run-session -- ctest -L core --output-on-failure -j2)
  exit 0
fi

scripts/build.sh build
(cd build && dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j2)

scripts/build.sh build-sanitize -DAPPDU_SANITIZE=ON -DAPPDU_BUILD_GUI=OFF
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  dbus-run-session -- ctest -L core --output-on-failure -j2)

# The tests labelled tsan in their CMake files (the tree walk's threads, the
# name mapping filled on first use from any thread), under ThreadSanitizer.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAPPDU_THREAD_SANITIZE=ON -DAPPDU_BUILD_GUI=OFF
cmake --build build-tsan --target tsan_tests
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest -L tsan --output-on-failure -j2)

# The Windows programs and tests, cross-built for 64 and 32 bits; each
# architecture's whole suite runs under Wine (wine64, and wine for i686), in
# a prefix of its own. Their reports of the same tree of awkward names must
# be the same bytes.
scripts/build-windows.sh x86_64
scripts/build-windows.sh i686
scripts/test-windows.sh x86_64
scripts/test-windows.sh i686
if ! cmp build-windows-x86_64/tests/analysis/report_names.json build-windows-i686/tests/analysis/report_names.json; then
  echo "test.sh: the x86_64 and i686 reports of the same tree differ" >&2
  exit 1
fi

# --- CI only (root, CI=true): the package installed, and ./run.sh as an ordinary user ---
if [ "$(id -u)" -eq 0 ] && [ "${CI:-}" = true ]; then
  scripts/package-deb.sh build
  tests/ui/installed_package_check.sh build
  tests/ui/run_as_user_check.sh build
  # The README's screenshot can still be made from the real program (not compared).
  scripts/screenshot.sh build/screenshot.png
fi
