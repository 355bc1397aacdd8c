#!/usr/bin/env bash
# The README's way in, as a new user takes it (CI, as root): an ordinary user
# with sudo rights for the package step only gets a copy of the sources and
# runs ./run.sh. One package is missing, so the package step must ask sudo
# for it; the window must then list that user's home folder.
#   tests/ui/run_as_user_check.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
user=appdu-user
if [ "$(id -u)" -ne 0 ]; then
  echo "run_as_user_check.sh: run as root (it creates the user)" >&2
  exit 1
fi

if id "$user" >/dev/null 2>&1; then
  echo "run_as_user_check.sh: the user $user exists already; remove it first (userdel -r $user)" >&2
  exit 1
fi
useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
# sudo for the package manager only, with no password.
echo "$user ALL=(root) NOPASSWD:SETENV: /usr/bin/apt-get" >/etc/sudoers.d/appdu-user
chmod 440 /etc/sudoers.d/appdu-user
# The user goes again, with its home (once its last processes have ended).
remove_user() {
  rm -f /etc/sudoers.d/appdu-user
  for _ in $(seq 20); do
    userdel -r "$user" 2>/dev/null || true
    id "$user" >/dev/null 2>&1 || return 0
    sleep 1
  done
  echo "run_as_user_check.sh: could not remove the user $user" >&2
}
trap remove_user EXIT

# The sources as a clone has them (tracked files, no build folders).
rm -rf "$home/appdu"
mkdir -p "$home/appdu"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$home/appdu"
cp "$build/tests/shell/file_manager_recorder" "$home/file_manager_recorder"
chown -R "$user:" "$home"

# A package of the benchmark only, so that nothing else depends on it.
missing=hyperfine
apt-get remove -y "$missing" >/dev/null

su - "$user" -c "cd ~/appdu && xvfb-run -a -s '-screen 0 1280x1024x24' \
  /usr/bin/python3 tests/ui/run_as_user_driver.py ~/file_manager_recorder"

if [ "$(dpkg-query -W -f='${db:Status-Status}' "$missing" 2>/dev/null)" != installed ]; then
  echo "run_as_user_check.sh: ./run.sh did not install the missing package $missing" >&2
  exit 1
fi
echo "ordinary user: ./run.sh installed what was missing with sudo, built and listed $home"
