#!/usr/bin/env bash
# Builds the Debian package dist/appdu_<version>_<arch>.deb from the build in
# build/ (or the folder given as $1), building that first. Its dependencies
# are worked out from the binaries (dpkg-shlibdeps).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
scripts/build.sh "$build_dir"
dist="$PWD/dist"
mkdir -p "$dist"
(cd "$build_dir" && cpack -G DEB -B "$dist")
rm -rf dist/_CPack_Packages
ls dist/appdu_*.deb
