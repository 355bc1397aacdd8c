#!/usr/bin/env bash
# Makes the README's screenshot from the real program: appdu (from build/, or
# the program given) runs on a virtual display of its own with a made-up home
# folder, the disclaimer is accepted, and the window is captured once its rows
# are in. Run it again when the window changes.
#   scripts/screenshot.sh [OUTPUT.png] [APPDU]
# Needs Xvfb, xdotool, ImageMagick and dbus-daemon (the test set).
set -euo pipefail
cd "$(dirname "$0")/.."
output=$(realpath -m "${1:-docs/screenshot.png}")
appdu=$(realpath "${2:-build/ui/qt/appdu}")
work=$(mktemp -d /tmp/appdu-screenshot.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A home folder like a desktop user's; sizes are recorded lengths, so sparse
# files make it in no time and no space.
home=$work/me
while read -r size path; do
  mkdir -p "$home/$(dirname "$path")"
  truncate -s "$size" "$home/$path"
done <<'TREE'
2400M .cache/mozilla/firefox/cache2.bin
310M .cache/thumbnails/large.bin
1700M .local/share/Steam/steamapps.bin
95M .local/share/Trash/files.bin
880M .mozilla/firefox/profile.bin
420M .config/Code/Cache.bin
3M .config/dconf/user
160M .npm/_cacache/content.bin
52M .cargo/registry/index.bin
12M .thunderbird/profile.bin
900K .ssh/known_hosts
TREE
while read -r age folder; do
  touch -d "$age ago" "$home/$folder"
done <<'AGES'
2hours .cache
26hours .local
40minutes .mozilla
5hours .config
9days .npm
3days .cargo
60days .thunderbird
120days .ssh
AGES

export XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
export HOME=$home LANG=C.UTF-8
unset APPDU_DEBUG
xvfb-run -a -s "-screen 0 1280x720x24" dbus-run-session -- bash -c '
  set -euo pipefail
  "$1" >/dev/null 2>"$2/appdu.log" &
  pid=$!
  find_window() {
    for _ in $(seq 150); do
      id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
      if [ -n "$id" ]; then echo "$id"; return 0; fi
      sleep 0.2
    done
    return 1
  }
  box=$(find_window "免责声明:") || { echo "screenshot.sh: no disclaimer" >&2; cat "$2/appdu.log" >&2; exit 1; }
  xdotool windowfocus --sync "$box" >/dev/null 2>&1 || true
  xdotool key Return
  window=$(find_window "应用数据文件夹大小") || { echo "screenshot.sh: no window" >&2; exit 1; }
  # The listing of a small home folder takes well under a second.
  sleep 3
  xdotool mousemove 0 0
  import -window "$window" "$2/raw.png"
  kill "$pid"; wait "$pid" || true
' screenshot "$appdu" "$work"
mkdir -p "$(dirname "$output")"
# A palette image without metadata keeps the file small.
convert "$work/raw.png" -strip -colors 64 "PNG8:$output"
echo "screenshot.sh: $output ($(stat -c %s "$output") bytes)"
