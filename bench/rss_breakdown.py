#!/usr/bin/env python3
"""Where a program's resident memory is: per mapping, at its largest.

usage: bench/rss_breakdown.py [--interval MS] COMMAND [ARG ...]

Runs COMMAND (standard output thrown away), reads /proc/PID/smaps every few
milliseconds while it runs, and prints the resident KiB of each mapping at
the sample with the largest total: shared libraries and the program itself
by file and permissions (r-xp is code, r--p read-only data and relocated
pointers, rw-p data), [heap] for the main malloc arena, [anon] for the rest
(other threads' arenas, thread stacks, large allocations, .bss). Also prints
the kernel's peak (VmHWM) as last read, which a short peak between two
samples can exceed.

Resident pages of a file mapping include the neighbours the kernel maps
around each page touched (fault-around, 64 KiB on x86-64 by default), so
touching one page of a large table can cost sixteen.
"""
import argparse
import collections
import os
import re
import subprocess
import time


def sample(pid):
    """Resident KiB per mapping, and VmHWM in KiB."""
    with open(f"/proc/{pid}/smaps") as f:
        text = f.read()
    with open(f"/proc/{pid}/status") as f:
        peak = int(re.search(r"VmHWM:\s+(\d+)", f.read()).group(1))
    resident = collections.Counter()
    name = None
    for line in text.splitlines():
        parts = line.split()
        if re.match(r"^[0-9a-f]+-[0-9a-f]+$", parts[0]):
            low, high = (int(x, 16) for x in parts[0].split("-"))
            file = os.path.basename(parts[5]) if len(parts) > 5 else "[anon]"
            name = f"{file} {parts[1]} ({(high - low) // 1024} KiB mapped)"
        elif parts[0] == "Rss:":
            resident[name] += int(parts[1])
    return resident, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--interval", type=float, default=2, help="milliseconds between samples")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    if not arguments.command:
        parser.error("give a command to run")
    process = subprocess.Popen(arguments.command, stdout=subprocess.DEVNULL)
    largest, peak, samples = collections.Counter(), 0, 0
    while process.poll() is None:
        try:
            resident, peak = sample(process.pid)
        except (OSError, AttributeError):
            break  # the process ended between two reads
        samples += 1
        if sum(resident.values()) > sum(largest.values()):
            largest = resident
        time.sleep(arguments.interval / 1000)
    process.wait()
    print(f"{samples} samples; largest sampled total {sum(largest.values())} KiB; VmHWM {peak} KiB")
    for name, kib in largest.most_common():
        if kib:
            print(f"{kib:8d} KiB  {name}")


main()
