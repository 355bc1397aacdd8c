#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1 with extra cmake arguments after it),
# tests included: ./run.sh turns them off in the same folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAPPDU_BUILD_TESTS=ON "$@"
cmake --build "$build_dir"
