#!/usr/bin/env bash
# Installs what appdu needs (Debian 12; as an ordinary user it asks sudo only
# when a package is missing), builds the window as the user running this and
# starts it, listing that user's home folder.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# The same build folder and settings as scripts/build.sh; only the window is built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target appdu
exec build/ui/qt/appdu "$@"
