#!/usr/bin/env python3
"""What the window costs next to the console report, measured on the real
program from outside.

usage: xvfb-run -a -s "-screen 0 1280x1024x24" bench/window_bench.py [--build DIR] [--appdu PATH]
           [--rounds N] [TREE ...]

For each tree (by default the benchmark's synthetic tree, standing in for a
home folder, and a folder of 100,000 empty subfolders, both made once under
bench/out/) it runs, interleaved and warm:
- the window with HOME at the tree: 确定 is pressed on the disclaimer (by
  the benchmark itself, through XTest), and the time until the program's
  main thread falls idle with its rows written and painted is taken, then
  the resident memory summed over its whole process tree (before any search);
- appdu-report --json on the same tree, wall time.
It prints medians with min-max and the ratio window/report, the load
average, and what paging through the listed rows costs (CPU per Page Down).
--appdu measures another build of the window (an older one, say); --also
measures a second build in the same rounds, to compare two builds side by side.
"""
import argparse
import ctypes
import ctypes.util
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "ui"))
from window_driving import process_tree, visible_window, wait_until  # noqa: E402


def wide_tree(root, count=100_000):
    marker = os.path.join(root, ".complete")
    if not os.path.exists(marker):
        os.makedirs(root, exist_ok=True)
        for i in range(count):
            os.makedirs(os.path.join(root, "folder-%06d" % i), exist_ok=True)
        open(marker, "w").close()
    return root


def synthetic_tree():
    # The same tree as bench.py's, made by its own builder (bench.py runs its
    # main() when loaded, so only its definitions are taken).
    path = os.path.join(HERE, "bench.py")
    spec = {"__file__": path, "__name__": "bench"}
    with open(path) as source:
        code = source.read().rsplit("\nmain()", 1)[0]
    exec(compile(code, path, "exec"), spec)
    return spec["TREES"]["200k"]()


class Display:
    """The benchmark's own connection to the display, through Xlib and XTest.

    It stays open for the whole run: an X server with no client left resets
    itself (Xvfb as xvfb-run starts it does), and a program that connects
    during the reset is refused; the window then says it cannot open the
    display and exits before its disclaimer. Between two runs of the window
    the benchmark may be the display's only client, so it stays connected.

    It also presses keys itself, so that the time taken from a key press
    holds no start-up of a helper program (xdotool takes a few milliseconds
    to start before its key reaches the server).
    """

    RETURN = 0xFF0D  # the keysym XK_Return

    def __init__(self):
        def load(name):
            path = ctypes.util.find_library(name)
            if path is None:
                sys.exit("needs lib%s (installed with xdotool)" % name)
            return ctypes.CDLL(path)

        self.xlib, self.xtest = load("X11"), load("Xtst")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.xlib.XFlush.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.connection = self.xlib.XOpenDisplay(None)
        if not self.connection:
            sys.exit("cannot open the display " + os.environ.get("DISPLAY", ""))

    def press(self, keysym):
        """Sends a key press and release to the focused window; returns once
        both have left for the server."""
        code = self.xlib.XKeysymToKeycode(self.connection, keysym)
        self.xtest.XTestFakeKeyEvent(self.connection, code, 1, 0)
        self.xtest.XTestFakeKeyEvent(self.connection, code, 0, 0)
        self.xlib.XFlush(self.connection)


def cpu_ticks(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def tree_rss_mib(pid):
    total = 0
    for member in process_tree(pid):
        try:
            with open("/proc/%d/status" % member) as status:
                for line in status:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def scroll_cost(pid):
    """CPU milliseconds the program spends per Page Down through its list."""
    window = visible_window("应用数据文件夹大小")
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], check=False)
    presses = 200
    before = cpu_ticks(pid)
    subprocess.run(["xdotool", "key", "--delay", "5", "--repeat", str(presses), "Page_Down"], check=False)
    time.sleep(0.5)
    return (cpu_ticks(pid) - before) * 10 / presses


def main_thread_runtime(pid):
    """Nanoseconds the process's main thread has run, where the listing and
    every repaint happen (exact, where /proc/PID/stat counts 10 ms ticks)."""
    with open("/proc/%d/schedstat" % pid) as schedstat:
        return int(schedstat.read().split()[0])


def window_run(display, appdu, tree, scratch, scroll=False):
    """Seconds from 确定 to the rows, and MiB over the process tree then
    (and, when asked, the CPU cost of paging through the list)."""
    env = dict(os.environ, HOME=tree, TMPDIR=scratch)
    env.pop("USERPROFILE", None)
    errors = tempfile.TemporaryFile()
    process = subprocess.Popen([appdu], env=env, stdout=subprocess.DEVNULL, stderr=errors)
    try:
        box = wait_until(lambda: visible_window("免责声明:"), 60, 0.01)
        if box is None:
            status = process.poll()
            errors.seek(0)
            said = errors.read().decode(errors="replace").strip()
            sys.exit("no disclaimer" + ("" if status is None else " (the window exited with %d)" % status) +
                     (": " + said[-500:] if said else ""))
        subprocess.run(["xdotool", "windowfocus", "--sync", str(box)], check=False)
        time.sleep(0.1)  # the box settled, and its start-up work done
        start = time.perf_counter()
        display.press(Display.RETURN)
        # Busy until the rows are written and painted: the last time the main
        # thread ran, once it has stood still for 300 ms.
        last_busy, runtime = time.perf_counter(), main_thread_runtime(process.pid)
        while time.perf_counter() - last_busy < 0.3:
            time.sleep(0.002)
            now_runtime = main_thread_runtime(process.pid)
            if now_runtime != runtime:
                runtime, last_busy = now_runtime, time.perf_counter()
        elapsed = last_busy - start
        memory = tree_rss_mib(process.pid)
        paging = scroll_cost(process.pid) if scroll else None
    finally:
        process.terminate()
        process.wait()
        errors.close()
    return (elapsed, memory, paging) if scroll else (elapsed, memory)


def report_run(report, tree):
    start = time.perf_counter()
    subprocess.run([report, "--json", tree], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def spread(values):
    return "%.3f (%.3f-%.3f)" % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--appdu")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--also", help="another build of the window, measured in the same rounds")
    parser.add_argument("trees", nargs="*")
    arguments = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        sys.exit("needs a display: run under xvfb-run")
    display = Display()
    build = os.path.abspath(arguments.build)
    appdu = arguments.appdu or os.path.join(build, "ui/qt/appdu")
    report = os.path.join(build, "ui/report/appdu-report")
    trees = [os.path.abspath(tree) for tree in arguments.trees] or [
        synthetic_tree(), wide_tree(os.path.join(HERE, "out", "wide100k"))]
    scratch = tempfile.mkdtemp(prefix="appdu-window-bench-")
    print("window: " + appdu)
    for tree in trees:
        window_run(display, appdu, tree, scratch)  # warm the cache
        report_run(report, tree)
        times = {"window": [], "report": [], "also": []}
        memory = []
        loads = []
        for _ in range(arguments.rounds):
            order = ["window", "report"] + (["also"] if arguments.also else [])
            random.shuffle(order)
            for name in order:
                if name == "window":
                    elapsed, mib = window_run(display, appdu, tree, scratch)
                    times[name].append(elapsed)
                    memory.append(mib)
                elif name == "also":
                    times[name].append(window_run(display, arguments.also, tree, scratch)[0])
                else:
                    times[name].append(report_run(report, tree))
            loads.append(os.getloadavg()[0])
        print("\n%s: %d interleaved warm rounds, median (min-max)" % (tree, arguments.rounds))
        print("  window, 确定 to rows   s   %s" % spread(times["window"]))
        print("  appdu-report --json   s   %s" % spread(times["report"]))
        print("  ratio window/report       %.2f" % (statistics.median(times["window"]) /
                                                  statistics.median(times["report"])))
        if arguments.also:
            print("  other window (--also) s   %s" % spread(times["also"]))
            print("  ratio other/report        %.2f" % (statistics.median(times["also"]) /
                                                  statistics.median(times["report"])))
        print("  window process tree MiB   %s (before any search)" % spread(memory).replace(".000", ""))
        print("  load average (1 min)      %s" % " ".join("%.2f" % load for load in loads))
        paging = window_run(display, appdu, tree, scratch, scroll=True)[2]
        print("  paging through the list   %.1f ms CPU per Page Down" % paging)
    shutil.rmtree(scratch, ignore_errors=True)


main()
