#!/usr/bin/env python3
"""How much slower the Windows report is under wine64 than the Linux report
on the same tree: appdu-report.exe --json against appdu-report --json,
interleaved rounds, warm cache. Wine adds its own cost to every file call;
the ratio is there to catch a design that is slow on Windows (a call per file
that the folder read already answered), not to meet a target.

usage: bench/wine_ratio.py [--rounds N] [--linux BUILD] [--windows BUILD]
                           [--also WINDOWS_BUILD] [TREE]

TREE defaults to the benchmark's synthetic tree, bench/out/tree (200,000
files in 4,000 folders), which bench/bench.py builds. The Wine prefix is kept
under the Windows build folder (bench-prefix/) between runs. --also runs the
report of another Windows build (an earlier commit's, say) in the same
rounds, against the same Linux report.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"


def timed(command, out_path, environment=None):
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                                env=environment)
        elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"failed ({result.returncode}): {command}")
    return elapsed


def totals(out_path):
    with open(out_path, encoding="utf-8") as f:
        rows = [json.loads(line) for line in f]
    return len(rows), sum(row["size"] for row in rows)


def summary(values):
    return f"{statistics.median(values):.3f} s ({min(values):.3f}-{max(values):.3f})"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--linux", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--windows", default=os.path.join(HERE, "..", "build-windows-x86_64"))
    parser.add_argument("--also", help="another Windows build whose report runs in the same rounds")
    parser.add_argument("tree", nargs="?", default=os.path.join(HERE, "out", "tree"))
    arguments = parser.parse_args()
    tree = os.path.abspath(arguments.tree)
    if not os.path.isdir(tree):
        sys.exit(f"no tree at {tree}: run bench/bench.py once to build it, or give one")
    linux_report = os.path.join(os.path.abspath(arguments.linux), "ui/report/appdu-report")
    windows_build = os.path.abspath(arguments.windows)
    windows_report = os.path.join(windows_build, "ui/report/appdu-report.exe")
    also_report = (os.path.join(os.path.abspath(arguments.also), "ui/report/appdu-report.exe")
                   if arguments.also else None)
    for program in (linux_report, windows_report) + ((also_report,) if also_report else ()):
        if not os.path.exists(program):
            sys.exit(f"missing {program}: build it first")

    environment = {key: value for key, value in os.environ.items()
                   if key not in ("LC_ALL", "LC_CTYPE", "LANGUAGE", "DISPLAY")}
    environment.update(WINEPREFIX=os.path.join(windows_build, "bench-prefix"),
                       WINEDLLOVERRIDES="mscoree,mshtml=d", WINEDEBUG="-all", LANG="zh_CN.UTF-8")
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=environment)
    if not os.path.isdir(environment["WINEPREFIX"]):
        subprocess.run([WINE, "wineboot", "-i"], **quiet)
        subprocess.run([WINESERVER, "-k"], **quiet)
        subprocess.run([WINESERVER, "-w"], **quiet)
    # One server and Wine's services for all the runs, started once, so that
    # each run pays only for itself.
    subprocess.run([WINESERVER, "-p"], **quiet)
    subprocess.run([WINE, "cmd", "/c", "exit"], **quiet)
    try:
        windows_tree = "Z:" + tree.replace("/", "\\")
        commands = {
            "linux": ([linux_report, "--json", tree], None),
            "wine": ([WINE, windows_report, "--json", windows_tree], environment),
            **({"wine --also": ([WINE, also_report, "--json", windows_tree], environment)}
               if also_report else {}),
            # What starting a program under Wine costs on its own.
            "wine start-up": ([WINE, windows_report, "--help"], environment),
        }
        with tempfile.TemporaryDirectory() as scratch:
            outputs = {name: os.path.join(scratch, name.replace(" ", "-")) for name in commands}
            for name, (command, env) in commands.items():  # warm the cache and Wine
                timed(command, outputs[name], env)
            if totals(outputs["linux"]) != totals(outputs["wine"]):
                print(f"TOTALS DISAGREE: linux {totals(outputs['linux'])}, wine {totals(outputs['wine'])}")
            else:
                rows, size = totals(outputs["linux"])
                print(f"{tree}: {rows} rows, {size} bytes, the same on both")

            load_before = os.getloadavg()
            times = {name: [] for name in commands}
            for _ in range(arguments.rounds):
                for name, (command, env) in commands.items():
                    times[name].append(timed(command, outputs[name], env))
            load_after = os.getloadavg()
    finally:
        subprocess.run([WINESERVER, "-k"], **quiet)

    for name, values in times.items():
        print(f"{name:14} median {summary(values)} over {arguments.rounds} rounds")
    linux = statistics.median(times["linux"])
    wine = statistics.median(times["wine"])
    start_up = statistics.median(times["wine start-up"])
    print(f"ratio wine / linux = {wine / linux:.2f}; without Wine's start-up = {(wine - start_up) / linux:.2f}")
    if also_report:
        also = statistics.median(times["wine --also"])
        print(f"ratio wine --also / linux = {also / linux:.2f}; without Wine's start-up = "
              f"{(also - start_up) / linux:.2f}")
    print("load average (1, 5, 15 min): before " + ", ".join(f"{x:.2f}" for x in load_before) +
          "; after " + ", ".join(f"{x:.2f}" for x in load_after))


main()
