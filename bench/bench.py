#!/usr/bin/env python3
"""Measures appdu-report against du, ncdu and a bare two-thread walk (the floor).

usage: bench/bench.py [--build DIR] [--rounds N] [--tree NAME ...] [--cold]
                      [--timeout S] [--no-listing] [--also REPORT] [FOLDER ...]

Trees (--tree, as often as wanted; without --tree and FOLDER, 200k):
  200k   200,000 files in 4,000 folders          (built once under bench/out/)
  1m     1,000,000 files in 20,000 folders       (built once under bench/out/)
  wide   100,000 subfolders with one file each  (built once under bench/out/)
  deep   a 12-level tree of fan-out 3: 265,720 folders, a file in each of the
         177,147 leaves (built once under bench/out/)
  root   the whole file system, /: against du -sbx / and
         ncdu --exclude-kernfs -0 -o /dev/null /
FOLDER arguments are measured like the synthetic trees.

Every command of a tree runs in each round, in a new random order each round
(interleaved), after one untimed round that warms the cache. With --cold the
warm-up is skipped and the page cache is dropped before every run (root
only: echo 3 > /proc/sys/vm/drop_caches). For each command it prints the
median and the min-max of wall time, CPU time (user + sys) and peak resident
memory, each also as ratios against du, ncdu and the floor (bench/floor_walk),
with the load average before and after. --also measures a second build of
appdu-report (another commit's, say) in the same rounds. With --cold the bare
walk also runs at 4, 8 and 16 threads, to show what more reads in flight
give. On the synthetic trees it also prints
what an idle pump hook costs the bare listing and checks that the ways of
measuring agree on the total; when the window is built, what the window's own
event pump costs.
"""
import argparse
import json
import os
import random
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "out")

WORDS = ["cache", "config", "data", "plugins", "logs", "session", "profile", "storage", "extensions",
         "Code Cache", "GPUCache", "IndexedDB", "node_modules", "site-packages", "thumbnails", "backup",
         "微信", "文件", "缓存", "下载", "图片", "数据库", "日志", "临时"]
EXTENSIONS = [".js", ".json", ".log", ".png", ".db", ".py", ".so", ".txt", ".dat", "", ".cache", ".jpg"]


def build_synthetic(root, folders, files, seed):
    marker = os.path.join(root, ".complete")
    if os.path.exists(marker):
        return root
    print(f"building {root}: {files:,} files in {folders:,} folders", flush=True)
    shutil.rmtree(root, ignore_errors=True)
    rng = random.Random(seed)
    paths = [root]
    os.makedirs(root)
    # 20 top-level folders, then every further folder under a random earlier one,
    # so depths vary the way application data does.
    for i in range(folders):
        parent = paths[0] if i < 20 else rng.choice(paths[1:])
        name = f"{rng.choice(WORDS)}-{i:05d}"
        path = os.path.join(parent, name)
        os.mkdir(path)
        paths.append(path)
    for i in range(files):
        folder = rng.choice(paths[1:])
        name = f"{rng.choice(WORDS)}_{i:07d}_{rng.getrandbits(24):06x}{rng.choice(EXTENSIONS)}"
        with open(os.path.join(folder, name), "wb") as f:
            # Sizes are recorded, not written: the benchmark reads metadata only.
            f.truncate(int(rng.lognormvariate(8, 2.5)) % (1 << 31))
    open(marker, "w").close()
    return root


def build_wide(root, subfolders, seed):
    """A folder with many subfolders of one file each: the listing's rows dominate."""
    marker = os.path.join(root, ".complete")
    if os.path.exists(marker):
        return root
    print(f"building {root}: {subfolders:,} subfolders of one file", flush=True)
    shutil.rmtree(root, ignore_errors=True)
    rng = random.Random(seed)
    os.makedirs(root)
    for i in range(subfolders):
        folder = os.path.join(root, f"{rng.choice(WORDS)}-{i:06d}")
        os.mkdir(folder)
        with open(os.path.join(folder, f"data{rng.choice(EXTENSIONS)}"), "wb") as f:
            f.truncate(int(rng.lognormvariate(8, 2.5)) % (1 << 31))
    open(marker, "w").close()
    return root


def build_deep(root, levels, fan_out):
    """A tree of folders: each folder has `fan_out` subfolders, each leaf one file."""
    marker = os.path.join(root, ".complete")
    if os.path.exists(marker):
        return root
    print(f"building {root}: {levels} levels of fan-out {fan_out}", flush=True)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    level = [root]
    for depth in range(levels):
        below = []
        for folder in level:
            for i in range(fan_out):
                path = os.path.join(folder, f"{WORDS[(depth + i) % len(WORDS)]}-{i}")
                os.mkdir(path)
                below.append(path)
        level = below
    for i, folder in enumerate(level):
        with open(os.path.join(folder, f"leaf{EXTENSIONS[i % len(EXTENSIONS)]}"), "wb") as f:
            f.truncate(1000 + i % 5000)
    open(marker, "w").close()
    return root


TREES = {
    # The 200k tree keeps the folder name and seed of the first benchmark, so
    # a tree built before is reused and the figures stay comparable.
    "200k": lambda: build_synthetic(os.path.join(OUT, "tree"), 4_000, 200_000, seed=1),
    "1m": lambda: build_synthetic(os.path.join(OUT, "tree-1m"), 20_000, 1_000_000, seed=2),
    "wide": lambda: build_wide(os.path.join(OUT, "wide"), 100_000, seed=3),
    "deep": lambda: build_deep(os.path.join(OUT, "deep"), 11, 3),
    "root": lambda: "/",
}


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


class Run:
    def __init__(self, wall, cpu, rss_kib, failure=None, note=None):
        self.wall, self.cpu, self.rss, self.failure, self.note = wall, cpu, rss_kib, failure, note


def kill_group(process_id):
    try:
        os.killpg(process_id, signal.SIGKILL)
    except ProcessLookupError:
        pass


def run_once(command, timeout):
    """One run: wall time, CPU time of the command and its children, peak RSS.

    GNU time reports the peak of the command alone (a child forked from Python
    would count Python's own pages too); wait4 gives the CPU times to the
    microsecond (GNU time's own share is a millisecond or so). A run that
    exits with a non-zero status still counts (du says so when a file goes
    away while it walks /), with a note.
    """
    with tempfile.TemporaryFile() as errors:
        start = time.perf_counter()
        process = subprocess.Popen(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                                   stderr=errors, start_new_session=True)
        timer = threading.Timer(timeout, kill_group, [process.pid])
        timer.start()
        _, status, usage = os.wait4(process.pid, 0)
        elapsed = time.perf_counter() - start
        timer.cancel()
        process.returncode = os.waitstatus_to_exitcode(status)
        errors.seek(0)
        lines = errors.read().decode(errors="replace").strip().splitlines()
    cpu = usage.ru_utime + usage.ru_stime
    if process.returncode < 0:
        return Run(elapsed, cpu, 0, f"killed after {timeout:.0f} s" if elapsed >= timeout else "killed")
    try:
        rss = int(lines[-1])
    except (ValueError, IndexError):
        return Run(elapsed, cpu, 0, "no figures: " + " | ".join(lines[-3:]))
    # "Command exited with non-zero status N" comes just before the figure.
    note = lines[-2] if len(lines) >= 2 and lines[-2].startswith("Command exited") else None
    if note:
        note += ": " + " | ".join(lines[:2])
    return Run(elapsed, cpu, rss, note=note)


def commands_for(tree, build, is_root, listing, also=None, cold=False):
    report = os.path.join(build, "ui/report/appdu-report")
    floor = os.path.join(build, "bench/floor_walk")
    commands = {"appdu-report": [report, "--json", tree], "floor": [floor, tree]}
    if also:
        commands["appdu-report --also"] = [also, "--json", tree]
    if cold:
        for threads in (4, 8, 16):
            commands[f"floor -j{threads}"] = [floor, "-j", str(threads), tree]
    if is_root:
        commands["du"] = ["du", "-sbx", tree]
        commands["ncdu"] = ["ncdu", "--exclude-kernfs", "-0", "-o", "/dev/null", tree]
    else:
        commands["du"] = ["du", "-sb", tree]
        commands["ncdu"] = ["ncdu", "-0", "-o", "/dev/null", tree]
        if listing:
            bench = os.path.join(build, "bench/listing_bench")
            commands["listing"] = [bench, "listing", tree]
            commands["listing+pump"] = [bench, "pump", tree]
            commands["per-path lookups"] = [bench, "per-path", tree]
    if not shutil.which("ncdu"):
        del commands["ncdu"]
    return commands


def print_table(title, unit, runs, value, scale=1.0):
    references = [name for name in ("du", "ncdu", "floor") if name in runs]
    print(f"{title:<26}{'median ' + unit:>14}{'[min-max]':>20}" + "".join(f"{'÷' + r:>8}" for r in references))
    medians = {name: statistics.median(value(r) for r in rs) * scale for name, rs in runs.items() if rs}
    for name, rs in runs.items():
        if not rs:
            print(f"{name:<26}{'failed':>14}")
            continue
        low, high = min(value(r) for r in rs) * scale, max(value(r) for r in rs) * scale
        line = f"{name:<26}{medians[name]:>14.3f}{f'[{low:.3f}-{high:.3f}]':>20}"
        for reference in references:
            base = medians.get(reference)
            line += f"{medians[name] / base:>8.2f}" if base else f"{'-':>8}"
        print(line)


def load_average():
    return " ".join(f"{value:.2f}" for value in os.getloadavg())


def check_totals(commands):
    """The figures mean nothing if the ways of measuring disagree."""
    totals = {}
    report = subprocess.run(commands["appdu-report"], capture_output=True, text=True)
    totals["appdu-report (sum of rows)"] = sum(json.loads(line)["size"] for line in report.stdout.splitlines())
    if "appdu-report --also" in commands:
        also = subprocess.run(commands["appdu-report --also"], capture_output=True, text=True)
        totals["--also (sum of rows)"] = sum(json.loads(line)["size"] for line in also.stdout.splitlines())
    for name in ("floor", "listing", "listing+pump", "per-path lookups"):
        if name in commands:
            totals[name] = int(subprocess.run(commands[name], capture_output=True, text=True).stdout.strip())
    # Files directly in the tree (the marker) are the floor's alone; they are empty.
    if len(set(totals.values())) == 1:
        print(f"totals agree: {next(iter(totals.values())):,} bytes")
    else:
        print("TOTALS DISAGREE: " + ", ".join(f"{name} {total:,}" for name, total in totals.items()))


def measure(tree, build, arguments):
    is_root = tree == "/"
    commands = commands_for(tree, build, is_root, arguments.listing, arguments.also, arguments.cold)
    if not arguments.cold:  # warm the cache
        for name, command in commands.items():
            run = run_once(command, arguments.timeout)
            if run.failure or run.note:
                print(f"warm-up of {name}: {run.failure or run.note}"[:300])

    before = load_average()
    runs = {name: [] for name in commands}
    failures = {name: [] for name in commands}
    for _ in range(arguments.rounds):
        order = list(commands)
        random.shuffle(order)
        for name in order:
            if arguments.cold:
                drop_caches()
            run = run_once(commands[name], arguments.timeout)
            (failures[name] if run.failure else runs[name]).append(run)
    after = load_average()

    mode = "cold (caches dropped before each run)" if arguments.cold else "warm"
    print(f"\n== {tree}: {arguments.rounds} interleaved {mode} rounds; "
          f"load average before {before}, after {after}")
    for name, failed in failures.items():
        for run in failed[:1]:
            print(f"{name}: {len(failed)} of {arguments.rounds} runs failed, first: {run.failure}")
        noted = [run.note for run in runs[name] if run.note]
        if noted:
            print(f"{name}: {len(noted)} of {arguments.rounds} runs exited non-zero, first: {noted[0][:200]}")
    print_table("wall time", "s", runs, lambda r: r.wall)
    print_table("CPU time (user+sys)", "s", runs, lambda r: r.cpu)
    print_table("peak RSS", "MiB", runs, lambda r: r.rss, scale=1 / 1024)

    if "listing" in runs and runs["listing"] and runs["listing+pump"] and runs["per-path lookups"]:
        listing = statistics.median(r.wall for r in runs["listing"])
        pump = statistics.median(r.wall for r in runs["listing+pump"])
        per_path = statistics.median(r.wall for r in runs["per-path lookups"])
        print(f"pump hook cost: listing+pump / listing = {pump / listing:.3f}")
        print(f"whole-path lookups: per-path / listing = {per_path / listing:.2f}")
    if not is_root:
        check_totals(commands)

    # The window's own pump (Qt events processed during the first pass), when built.
    window_bench = os.path.join(build, "bench/window_pump_bench")
    if not is_root and arguments.listing and os.path.exists(window_bench) and shutil.which("xvfb-run"):
        environment = {**os.environ, "QTWEBENGINE_DISABLE_SANDBOX": "1"}
        result = subprocess.run(["xvfb-run", "-a", window_bench, tree, str(arguments.rounds)],
                                capture_output=True, text=True, env=environment)
        ratio = [line for line in result.stdout.splitlines() if line.startswith("ratio")]
        print("window pump: " + (ratio[0] if ratio else "did not run: " + result.stderr.strip()[-200:]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--tree", action="append", choices=sorted(TREES), default=[])
    parser.add_argument("--cold", action="store_true", help="drop the page cache before every run (root)")
    parser.add_argument("--timeout", type=float, default=600, help="seconds before a run is killed")
    parser.add_argument("--no-listing", dest="listing", action="store_false",
                        help="leave out the bare listing figures (listing, listing+pump, per-path)")
    parser.add_argument("--also", help="another appdu-report to measure in the same rounds")
    parser.add_argument("folders", nargs="*")
    arguments = parser.parse_args()
    if arguments.rounds < 1:
        parser.error("--rounds must be at least 1")
    if arguments.cold:
        try:
            drop_caches()
        except OSError as error:
            sys.exit(f"--cold needs to write /proc/sys/vm/drop_caches (as root): {error}")
    build = os.path.abspath(arguments.build)
    for program in ("ui/report/appdu-report", "bench/floor_walk"):
        if not os.access(os.path.join(build, program), os.X_OK):
            sys.exit(f"{os.path.join(build, program)} is not built")
    names = arguments.tree or ([] if arguments.folders else ["200k"])
    trees = [TREES[name]() for name in names] + [os.path.abspath(folder) for folder in arguments.folders]
    for tree in trees:
        measure(tree, build, arguments)


main()
