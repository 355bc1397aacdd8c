#!/usr/bin/env bash
# Checks the Debian package from dist/ with lintian (no error, no warning),
# installs it (as root) and checks what it put in place: the desktop entry
# and the metadata validate, the icon, the copyright and the changelog are
# there, both man pages render, both programs give their version without a
# display, appdu-report lists /usr/share, and the installed window passes the
# program test. The package is removed again at the end.
#   tests/ui/installed_package_check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
packages=(dist/appdu_*_"$(dpkg --print-architecture)".deb)
# lintian says once that it runs as root; its findings go to standard output.
lintian --fail-on error,warning "${packages[-1]}" 2> >(grep -v 'running with root privileges' >&2)
apt-get install -y "./${packages[-1]}"
trap 'apt-get remove -y appdu >/dev/null' EXIT

desktop-file-validate /usr/share/applications/io.github.appdu.appdu.desktop
appstreamcli validate --no-net /usr/share/metainfo/io.github.appdu.appdu.metainfo.xml
test -s /usr/share/icons/hicolor/scalable/apps/appdu.svg
test -s /usr/share/doc/appdu/copyright
test -s /usr/share/doc/appdu/changelog.gz
for page in appdu appdu-report; do
  rendered=$(MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  if [ -n "$rendered" ]; then
    echo "installed package: man $page: $rendered" >&2
    exit 1
  fi
  MANWIDTH=80 man -l "/usr/share/man/man1/$page.1.gz" | grep -q "^NAME"
done

# The version, with no display and no bus to reach.
version=$(sed -n 's/^appdu (\([^)]*\)).*/\1/p;q' data/changelog)
for program in appdu appdu-report; do
  answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS "/usr/bin/$program" --version)
  if [ "$answer" != "$program $version" ]; then
    echo "installed package: $program --version said \"$answer\", not \"$program $version\"" >&2
    exit 1
  fi
done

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
