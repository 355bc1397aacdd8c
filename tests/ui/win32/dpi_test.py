#!/usr/bin/env python3
"""Runs window tests again at another DPI than the suite's 96, in a Wine
prefix of their own: the DPI is the prefix's registry value
HKCU\\Control Panel\\Desktop\\LogPixels, which every program of the prefix
reads, so the suite's own prefix (shared by the tests running beside this
one) is never changed. Each test program is run with APPDU_TEST_DPI set, and
checks the system's DPI is that one before it checks the places.

The programs run on a virtual display of this script's own, as large as the
suite's (1280x1024) at that DPI: the system keeps a window within the
screen, and at 192 DPI the window is wider than the suite's display.

Usage: dpi_test.py <wine> <dpi> <test.exe> <gtest filter> [<test.exe> <gtest filter> ...]
Needs Xvfb; takes WINEDLLOVERRIDES, WINEDEBUG and LANG from the caller.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def wineserver():
    for candidate in ("/usr/lib/wine/wineserver", shutil.which("wineserver")):
        if candidate and os.path.exists(candidate):
            return candidate
    sys.exit("dpi_test.py: no wineserver")


def start_display(width, height):
    """An Xvfb of its own; returns the process and its display name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
                               "-nolisten", "tcp"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    if not number:
        server.kill()
        server.wait()
        sys.exit("dpi_test.py: Xvfb did not start")
    return server, ":" + number


def main():
    if len(sys.argv) < 5 or len(sys.argv) % 2 != 1:
        sys.exit(__doc__)
    wine, dpi = sys.argv[1], sys.argv[2]
    programs = list(zip(sys.argv[3::2], sys.argv[4::2]))
    server = wineserver()
    display, display_name = start_display(1280 * int(dpi) // 96, 1024 * int(dpi) // 96)
    scratch = tempfile.mkdtemp(prefix="appdu-dpi-test-")
    env = dict(os.environ, WINEPREFIX=os.path.join(scratch, "prefix"), APPDU_TEST_DPI=dpi, DISPLAY=display_name)
    log = open(os.path.join(scratch, "wine.log"), "wb")

    def quiet(command, timeout=120):
        # Wine's services outlive the command: never let them hold a pipe.
        return subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                              timeout=timeout).returncode

    failed = False
    try:
        quiet([wine, "wineboot", "-i"])
        code = quiet([wine, "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                      "/d", dpi, "/f"])
        if code != 0:
            print(f"reg add LogPixels: exit code {code}", flush=True)
            return 1
        # The registry reaches the prefix's files as the server ends; the
        # tests then get a server of their own, as the suite's do.
        quiet([server, "-k"])
        quiet([server, "-w"])
        quiet([server, "-p"])
        quiet([wine, "cmd", "/c", "exit"])
        for program, test_filter in programs:
            output = os.path.join(scratch, "output.txt")
            with open(output, "wb") as out:
                code = subprocess.run([wine, program, "--gtest_filter=" + test_filter], env=env,
                                      stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                      timeout=120).returncode
            with open(output, encoding="utf-8", errors="replace") as out:
                print(out.read(), flush=True)
            if code != 0:
                print(f"{os.path.basename(program)} at {dpi} DPI: exit code {code}", flush=True)
                failed = True
    finally:
        quiet([server, "-k"])
        quiet([server, "-w"])
        log.close()
        shutil.rmtree(scratch, ignore_errors=True)
        display.terminate()
        display.wait()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
