#!/usr/bin/env python3
"""--help and --version of both programs: they answer on standard output and
exit 0 without a display or a session bus (nothing of Qt starts for them),
whatever else is on the command line, and say nothing on standard error.
Output that cannot be written is an error.

Usage: program_options_test.py VERSION APPDU APPDU_REPORT
"""
import os
import subprocess
import sys
import tempfile

version, window, report = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


# No display, no bus, an empty runtime folder: anything that tried to start
# the window would fail or leave files behind.
home = tempfile.mkdtemp(prefix="appdu-options-")
env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "LANG": "C.UTF-8",
       "XDG_RUNTIME_DIR": home}

cases = [
    # (program, arguments, what standard output starts with)
    (window, ["--version"], "appdu %s\n" % version),
    (window, ["--ignored", "--version", "--help"], "appdu %s\n" % version),
    (window, ["--help"], "usage: appdu [--help | --version]\n"),
    (window, ["extra", "--help"], "usage: appdu"),
    (report, ["--version"], "appdu-report %s\n" % version),
    (report, ["--json", "--version"], "appdu-report %s\n" % version),
    (report, ["--help"], "usage: appdu-report"),
]
for program, arguments, expected in cases:
    name = "%s %s" % (os.path.basename(program), " ".join(arguments))
    result = subprocess.run([program, *arguments], capture_output=True, env=env, timeout=20)
    out = result.stdout.decode("utf-8", "replace")
    check(result.returncode == 0, "%s: exit code %d" % (name, result.returncode))
    check(out.startswith(expected), "%s: printed %r" % (name, out[:200]))
    if expected.endswith(version + "\n"):
        check(out == expected, "%s: printed more than the version: %r" % (name, out))
    check(result.stderr == b"", "%s: standard error %r" % (name, result.stderr[:300]))
    if out.startswith("usage: appdu ["):
        check("--version" in out and "appdu(1)" in out, "%s: the help misses its options" % name)

check(os.listdir(home) == [], "the answers left files behind: %s" % os.listdir(home))

# Standard output that is full: the answer is lost, so the exit code says so.
for program in (window, report):
    with open("/dev/full", "w") as full:
        result = subprocess.run([program, "--version"], stdout=full, stderr=subprocess.PIPE, env=env,
                                timeout=20)
    check(result.returncode != 0, "%s --version into a full disk: exit code 0" % os.path.basename(program))

# Without the two options the window still needs a display, and says so.
result = subprocess.run([window, "--unknown"], capture_output=True, env=env, timeout=20)
check(result.returncode == 1 and b"DISPLAY" in result.stderr,
      "appdu --unknown without a display: %d %r" % (result.returncode, result.stderr))

os.rmdir(home)
if failures:
    sys.exit("%d check(s) failed" % len(failures))
print("program options: all checks passed")
