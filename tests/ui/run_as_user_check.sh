#!/usr/bin/env bash
# The README's way in, as a new user takes it (CI, as root): an ordinary user
# with sudo rights for the package step only gets a copy of the sources and
# runs ./run.sh. One package of the run set is missing, so the package step
# must ask sudo for it, and install nothing of the test set (two of its
# packages are missing too); the window must then list that user's home
# folder. The removed packages are installed again at the end.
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
# The user goes again, with its home (once its last processes have ended),
# and the packages removed below come back.
removed=()
clean_up() {
  if [ ${#removed[@]} -gt 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y "${removed[@]}" >/dev/null || true
  fi
  rm -f /etc/sudoers.d/appdu-user
  for _ in $(seq 20); do
    userdel -r "$user" 2>/dev/null || true
    id "$user" >/dev/null 2>&1 || return 0
    sleep 1
  done
  echo "run_as_user_check.sh: could not remove the user $user" >&2
}
trap clean_up EXIT

# The sources as a clone has them (tracked files, no build folders).
rm -rf "$home/appdu"
mkdir -p "$home/appdu"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$home/appdu"
cp "$build/tests/shell/file_manager_recorder" "$home/file_manager_recorder"
chown -R "$user:" "$home"

# Packages that nothing else depends on: the CJK font of the run set, the
# benchmark references of the test set.
missing=fonts-noto-cjk
not_wanted=(hyperfine ncdu)
mapfile -t run_set < <(scripts/install-deps.sh --print run)
mapfile -t test_set < <(scripts/install-deps.sh --print test)
printf '%s\n' "${run_set[@]}" | grep -qx "$missing"
for package in "${not_wanted[@]}"; do printf '%s\n' "${test_set[@]}" | grep -qx "$package"; done
removed=("$missing" "${not_wanted[@]}")
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y "${removed[@]}" >/dev/null
installed() {
  [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null)" = installed ]
}
absent_before=()
for package in "${test_set[@]}"; do
  installed "$package" || absent_before+=("$package")
done

su - "$user" -c "cd ~/appdu && xvfb-run -a -s '-screen 0 1280x1024x24' \
  /usr/bin/python3 tests/ui/run_as_user_driver.py ~/file_manager_recorder"

if ! installed "$missing"; then
  echo "run_as_user_check.sh: ./run.sh did not install the missing package $missing" >&2
  exit 1
fi
for package in "${absent_before[@]}"; do
  if installed "$package"; then
    echo "run_as_user_check.sh: ./run.sh installed $package, which only the tests need" >&2
    exit 1
  fi
done
echo "ordinary user: ./run.sh installed what was missing with sudo (nothing of the test set:" \
  "${absent_before[*]} stayed out), built and listed $home"
