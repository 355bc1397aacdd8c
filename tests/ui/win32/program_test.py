#!/usr/bin/env python3
"""Runs the real appdu.exe under wine64 on the display it is given and checks,
from outside:
- Esc on the disclaimer ends it with exit code 0, and the window is never
  mapped;
- Return shows the window, which lists the profile's AppData folder with the
  fixture's folders in it (read back by window_reader.exe from the window's
  own process), with a screenshot saved as an artefact;
- a right click on a row starts Wine's file manager on the row's parent;
- a left click on a row (a search, with no page engine under Wine) opens
  nothing and ends nothing;
- closing the window (Alt+F4) ends it with exit code 0.

Usage: program_test.py <wine64> <appdu.exe> <window_reader.exe> <artefact dir>
Needs WINEPREFIX (a booted prefix whose server runs), DISPLAY, xdotool and
ImageMagick's import. Adds folders to the profile's AppData while it runs.
"""
import getpass
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from window_driving import check, failures, visible_window, wait_until  # noqa: E402

MAIN_TITLE = "应用数据文件夹大小"
DISCLAIMER_TITLE = "免责声明:"
BIG = "appdu-fixture-大"
SMALL = "appdu-fixture-small"

def visible_windows():
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], capture_output=True, text=True)
    return set(result.stdout.split())


def window_name(window):
    """A window's title; empty for the unnamed windows Wine maps for itself."""
    result = subprocess.run(["xdotool", "getwindowname", str(window)], capture_output=True, text=True)
    return result.stdout.strip()


def press(window, key):
    # No window manager: focus follows the pointer.
    subprocess.run(["xdotool", "mousemove", "--window", str(window), "20", "20"], check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", key], check=True)


class Program:
    """appdu.exe under wine64, its output in files (never a pipe that must close)."""

    def __init__(self, wine, exe, logs, name):
        self.out = open(os.path.join(logs, name + ".log"), "wb")
        self.process = subprocess.Popen([wine, exe], stdin=subprocess.DEVNULL, stdout=self.out,
                                        stderr=subprocess.STDOUT)

    def wait(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        finally:
            self.out.close()


def read_window(wine, reader, scratch):
    """What the window shows: visible, pane, percents and rows."""
    output = os.path.join(scratch, "window.txt")
    if os.path.exists(output):
        os.remove(output)
    result = subprocess.run([wine, reader, output], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=60)
    if result.returncode != 0 or not os.path.exists(output):
        return None
    shown = {"visible": False, "pane": None, "percent": [], "rows": []}
    with open(output, encoding="utf-8") as f:
        for line in f.read().splitlines():
            kind, _, rest = line.partition(" ")
            if kind == "visible":
                shown["visible"] = rest == "1"
            elif kind == "pane":
                shown["pane"] = rest
            elif kind == "percent":
                shown["percent"].append(rest)
            elif kind == "row":
                shown["rows"].append(rest.split("\t"))
    return shown


def main():
    wine, exe, reader, artefacts = sys.argv[1:5]
    os.makedirs(artefacts, exist_ok=True)
    prefix = os.environ["WINEPREFIX"]
    appdata = os.path.join(prefix, "drive_c", "users", getpass.getuser(), "AppData")
    fixture = [os.path.join(appdata, BIG), os.path.join(appdata, SMALL)]
    scratch = tempfile.mkdtemp(prefix="appdu-program-test-")
    try:
        os.makedirs(os.path.join(fixture[0], "deeper"))
        with open(os.path.join(fixture[0], "deeper", "data.bin"), "wb") as f:
            f.truncate(3 * 1048576)
        os.makedirs(fixture[1])
        with open(os.path.join(fixture[1], "data.bin"), "wb") as f:
            f.write(b"x" * 2048)

        # Esc on the disclaimer: exit code 0, the window never mapped.
        program = Program(wine, exe, artefacts, "refused")
        box = wait_until(lambda: visible_window(DISCLAIMER_TITLE), 30)
        check(box is not None, "the disclaimer did not appear")
        mapped = visible_window(MAIN_TITLE)
        if box is not None:
            press(box, "Escape")
        while program.process.poll() is None and not mapped:
            mapped = visible_window(MAIN_TITLE)
            time.sleep(0.05)
        check(not mapped, "the window was mapped although the disclaimer was refused")
        code = program.wait()
        check(code == 0, f"Esc on the disclaimer: exit code {code}")

        # Return: the window with the AppData folder listed.
        program = Program(wine, exe, artefacts, "accepted")
        box = wait_until(lambda: visible_window(DISCLAIMER_TITLE), 30)
        check(box is not None, "the disclaimer did not appear the second time")
        if box is not None:
            press(box, "Return")
        window = wait_until(lambda: visible_window(MAIN_TITLE), 30)
        check(window is not None, "the window did not appear after Return")
        shown = wait_until(lambda: (lambda s: s if s and "100%" in s["percent"] and s["rows"] else None)(
            read_window(wine, reader, scratch)), timeout=60)
        check(shown is not None, "the window's listing did not finish")
        if shown is not None:
            check(shown["visible"], "the window reads as hidden")
            check(shown["pane"] == "C:\\users\\" + getpass.getuser() + "\\AppData\\",
                  f"status pane 2: {shown['pane']!r}")
            rows = shown["rows"]
            check([row[0] for row in rows] == [str(i + 1) for i in range(len(rows))], f"ranks: {rows}")
            by_name = {row[1].rsplit("\\", 1)[-1]: row for row in rows}
            check(set(by_name) >= {BIG, SMALL, "Local", "LocalLow", "Roaming"}, f"AppData rows: {rows}")
            check(by_name.get(BIG, [""] * 4)[3] == "3MB", f"the large fixture's row: {by_name.get(BIG)}")
            check(by_name.get(SMALL, [""] * 4)[3] == "2KB", f"the small fixture's row: {by_name.get(SMALL)}")
            check(all(row[1].startswith("C:\\users\\") for row in rows), f"paths: {rows}")
        subprocess.run(["import", "-window", "root", os.path.join(artefacts, "appdu-window.png")], check=False)

        # A right click on the first row: Wine's file manager opens on AppData.
        if window is not None:
            subprocess.run(["xdotool", "mousemove", "--window", str(window), "100", "40"], check=True)
            time.sleep(0.3)
            subprocess.run(["xdotool", "click", "3"], check=True)
            explorer = wait_until(lambda: visible_window("AppData"), 30)
            check(explorer is not None, "a right click on a row did not open the file manager on AppData")
            subprocess.run(["import", "-window", "root", os.path.join(artefacts, "appdu-reveal.png")], check=False)
            if explorer is not None:
                press(explorer, "alt+F4")
                wait_until(lambda: visible_window("AppData") is None, timeout=10)
            # A left click on a row searches: without a page engine the web
            # view stays blank, and nothing opens, hangs or ends.
            before = visible_windows()
            subprocess.run(["xdotool", "mousemove", "--window", str(window), "100", "40"], check=True)
            time.sleep(0.3)
            subprocess.run(["xdotool", "click", "1"], check=True)
            time.sleep(3)
            check(program.process.poll() is None, "the program ended after a search")
            opened = {name for name in (window_name(w) for w in visible_windows() - before - {str(window)}) if name}
            check(not opened, f"a search opened windows: {opened}")
            press(window, "alt+F4")
        code = program.wait()
        check(code == 0, f"closing the window: exit code {code}")
        check(visible_window(MAIN_TITLE) is None, "the window is still on show after closing")
    finally:
        for folder in fixture:
            shutil.rmtree(folder, ignore_errors=True)
        shutil.rmtree(scratch, ignore_errors=True)

    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        return 1
    print("all checks passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
