#!/usr/bin/env bash
# Installs what building and running appdu needs (Debian 12; as an ordinary
# user it asks sudo only when a package is missing; the tests' packages are
# left to ./test.sh), builds the window as the user running this and starts
# it, listing that user's home folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
# The same build folder and settings as scripts/build.sh, without the tests
# (their packages may be missing); only the window is built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAPPDU_BUILD_TESTS=OFF >/dev/null
cmake --build build --target appdu
exec build/ui/qt/appdu "$@"
