#!/usr/bin/env bash
# Installs the Debian package from dist/ (as root) and checks what it put in
# place: the desktop entry and the metadata validate, the icon and the man
# page are there, appdu-report lists /usr/share, and the installed window
# passes the program test. The package is removed again at the end.
#   tests/ui/installed_package_check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
packages=(dist/appdu_*_"$(dpkg --print-architecture)".deb)
apt-get install -y "./${packages[-1]}"
trap 'apt-get remove -y appdu >/dev/null' EXIT

desktop-file-validate /usr/share/applications/io.github.appdu.appdu.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.github.appdu.appdu.metainfo.xml
test -s /usr/share/icons/hicolor/scalable/apps/appdu.svg
test -s /usr/share/man/man1/appdu-report.1

output=$(mktemp)
/usr/bin/appdu-report --json /usr/share >"$output"
/usr/bin/python3 - "$output" <<'PY'
import json, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
assert rows, "appdu-report listed no rows of /usr/share"
assert rows[0]["rank"] == 1 and rows[0]["path"].startswith("/usr/share/"), rows[0]
assert all(a["size"] >= b["size"] for a, b in zip(rows, rows[1:])), "not largest first"
print("installed appdu-report: %d rows of /usr/share, largest %s" % (len(rows), rows[0]["path"]))
PY
rm -f "$output"

xvfb-run -a -s "-screen 0 2400x1200x24" /usr/bin/python3 tests/ui/program_window_test.py /usr/bin/appdu \
  "$build/tests/shell/file_manager_recorder" "$build/tests/ui/artefacts-installed"
echo "installed package: checks passed"
