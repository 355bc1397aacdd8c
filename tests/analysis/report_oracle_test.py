#!/usr/bin/env python3
"""Checks appdu-report's totals against an independent walk of the same trees.

The oracle walks with os.scandir: every entry that is not a folder counts its
own lstat size, links included, and no link is ever entered; folders are
entered at most once per measured subfolder. A listed subfolder that is itself
a link counts the link's own size. Run as root, the report is also run as an unprivileged
user so that a folder it cannot read is really unreadable to it.

Beside the size the oracle works out each row's other figures: the space on
disk (st_blocks x 512 of the row itself and of every name below it, folders
included, each name counted once), the newest last-write time of the row and
of everything below it, the number of entries below that are not folders and
of folders below, and the folders (the row included) that could not be read.
It is itself checked against du and find on the rows that hold nothing
unreadable.
"""
import datetime
import json
import os
import pty
import shutil
import stat
import subprocess
import sys
import tempfile

REPORT = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def oracle_size(top, unreadable=()):
    if os.path.islink(top):
        return os.lstat(top).st_size
    total = 0
    visited = set()
    stack = [top]
    while stack:
        folder = stack.pop()
        try:
            info = os.stat(folder)
        except OSError:
            continue
        if (info.st_dev, info.st_ino) in visited or folder in unreadable:
            continue
        visited.add((info.st_dev, info.st_ino))
        try:
            entries = list(os.scandir(folder))
        except OSError:
            continue
        for entry in entries:
            if entry.is_dir(follow_symlinks=False):
                stack.append(os.path.join(folder, entry.name))
            else:
                total += os.lstat(os.path.join(folder, entry.name)).st_size
    return total


def oracle_figures(top, unreadable=()):
    """allocated, newest (whole seconds), files, folders, unreadable of a row."""
    own = os.lstat(top)
    allocated = own.st_blocks * 512
    newest = own.st_mtime_ns // 10**9
    if stat.S_ISLNK(own.st_mode):
        return allocated, newest, 0, 0, 0
    files = folders = not_read = 0
    visited = set()
    stack = [top]
    while stack:
        folder = stack.pop()
        info = os.lstat(folder)
        if (info.st_dev, info.st_ino) in visited:
            continue
        visited.add((info.st_dev, info.st_ino))
        try:
            if folder in unreadable:
                raise PermissionError(folder)
            entries = list(os.scandir(folder))
        except OSError:
            not_read += 1
            continue
        for entry in entries:
            path = os.path.join(folder, entry.name)
            status = os.lstat(path)
            allocated += status.st_blocks * 512
            newest = max(newest, status.st_mtime_ns // 10**9)
            if stat.S_ISDIR(status.st_mode):
                folders += 1
                stack.append(path)
            else:
                files += 1
    return allocated, newest, files, folders, not_read


def reported_figures(row):
    newest = row["newest"]
    if newest is not None:
        newest = int(datetime.datetime.fromisoformat(newest).timestamp())
    return row["allocated"], newest, row["files"], row["folders"], row["unreadable"]


def du_and_find(top):
    """The same figures from du and find, for a row that holds nothing unreadable."""
    def lines(*arguments):
        return subprocess.run(arguments, capture_output=True, check=True).stdout.split()

    allocated = int(lines("du", "-s", "-l", "-B1", top)[0])
    newest = max(int(float(t)) for t in lines("find", top, "-printf", "%T@\\n"))
    files = len(lines("find", top, "-mindepth", "1", "!", "-type", "d", "-printf", "x\\n"))
    folders = len(lines("find", top, "-mindepth", "1", "-type", "d", "-printf", "x\\n"))
    return allocated, newest, files, folders, 0


def run_report(folder, as_user=None, extra=()):
    command = [REPORT, "--json", *extra, folder]
    if as_user:
        command = ["setpriv", "--reuid=" + as_user, "--regid=nogroup", "--clear-groups", *command]
    result = subprocess.run(command, capture_output=True)
    check(result.returncode == 0, f"exit code {result.returncode} for {folder!r}: {result.stderr!r}")
    return [json.loads(line) for line in result.stdout.decode().splitlines()]


def check_rows(rows, folder, unreadable=()):
    folder = os.fsencode(folder)
    expected_paths = sorted(
        os.path.join(folder, e.name) for e in os.scandir(folder) if e.is_dir(follow_symlinks=True))
    paths = [os.fsencode(row["path"]) for row in rows]
    check(sorted(paths) == expected_paths, f"subfolders of {folder!r}: {paths} != {expected_paths}")
    check([row["rank"] for row in rows] == list(range(1, len(rows) + 1)), "ranks count from 1")
    sizes = [row["size"] for row in rows]
    check(sizes == sorted(sizes, reverse=True), f"rows largest first: {sizes}")
    for row, path in zip(rows, paths):
        expected = oracle_size(path, unreadable)
        check(row["size"] == expected, f"{path!r}: report {row['size']} != oracle {expected}")
        modified = row["modified"]
        check(modified is not None and
              int(datetime.datetime.fromisoformat(modified).timestamp()) == int(os.lstat(path).st_mtime),
              f"{path!r}: modified {modified}")
        expected_figures = oracle_figures(path, unreadable)
        check(reported_figures(row) == expected_figures,
              f"{path!r}: allocated, newest, files, folders, unreadable: report {reported_figures(row)} "
              f"!= oracle {expected_figures}")


def make_fixture(root):
    def write(relative, size, sparse=False):
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            if sparse:
                f.truncate(size)
            else:
                f.write(b"x" * size)

    write(b"plain/a.txt", 1234)
    write(b"plain/.hidden", 77)
    write(b"plain/sub/deeper/b.bin", 4096)
    write("路径/数据.txt".encode(), 3000)
    write("😀/smile".encode(), 11)
    write(b"bad\xffname/x\xfe", 500)
    write(b"sparse/three", 3 << 30, sparse=True)
    write(b"sparse/five", 5 << 30, sparse=True)
    os.makedirs(os.path.join(root, b"empty/inner"))
    write(b"links/real/data", 999)
    os.symlink(b"..", os.path.join(root, b"links/real/up"))
    os.symlink(b"/", os.path.join(root, b"links/real/root"))
    os.symlink(b"real", os.path.join(root, b"links/again"))
    os.symlink(b"nowhere", os.path.join(root, b"links/broken"))
    os.symlink(b"real/data", os.path.join(root, b"links/to-file"))
    os.symlink(b"plain", os.path.join(root, b"link-to-plain"))
    write(b"locked/open/f", 10)
    write(b"locked/closed/g", 20)
    os.chmod(os.path.join(root, b"locked/closed"), 0)

    # Space on disk against size: a sparse file takes almost nothing, a hard
    # link counts once per name, small files take whole blocks.
    write(b"disk/sparse", 1 << 30, sparse=True)
    write(b"disk/hard/a", 10000)
    os.link(os.path.join(root, b"disk/hard/a"), os.path.join(root, b"disk/hard/b"))
    for i in range(20):
        write(b"disk/small/%d" % i, 1)
    os.symlink(b"hard/a", os.path.join(root, b"disk/link"))
    # Times set deep inside, older than the folders around them or newer: the
    # newest change of a row is found at any depth, and it is not the row's own.
    old, deep_file, deep_folder = 1_000_000_000, 2_000_000_000, 1_900_000_000
    write(b"timed/a/b/c/newest", 5)
    write(b"timed/a/other", 5)
    os.makedirs(os.path.join(root, b"timed/d/e"))
    os.utime(os.path.join(root, b"timed/a/b/c/newest"), (deep_file, deep_file))
    os.utime(os.path.join(root, b"timed/a/other"), (old, old))
    os.utime(os.path.join(root, b"timed/d/e"), (deep_folder, deep_folder))
    write(b"older/x/y", 5)
    os.utime(os.path.join(root, b"older/x/y"), (old, old))
    os.utime(os.path.join(root, b"older/x"), (deep_folder, deep_folder))
    for folder in (b"timed/a/b/c", b"timed/a/b", b"timed/a", b"timed/d", b"timed", b"older"):
        os.utime(os.path.join(root, folder), (old, old))
    os.mkdir(os.path.join(root, b"hollow"))


def nobody_can_run_report():
    """Whether the report runs as nobody: the build folder may be out of its reach."""
    try:
        result = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", REPORT, "--help"],
                                capture_output=True)
    except OSError:
        return False
    return result.returncode == 0


def main():
    as_user = None
    reads_everything = os.geteuid() == 0
    if reads_everything and nobody_can_run_report():
        as_user, reads_everything = "nobody", False
    elif reads_everything:
        print("SKIP: the report cannot run as nobody here, so root reads the mode-000 folder: "
              "the folders-not-read checks are left out")
    base = tempfile.mkdtemp(prefix="appdu-oracle-")
    try:
        os.chmod(base, 0o755)
        root = os.path.join(os.fsencode(base), b"tree")
        os.mkdir(root)
        make_fixture(root)
        unreadable = set() if reads_everything else {os.path.join(root, b"locked/closed")}
        rows = run_report(os.fsdecode(root), as_user)
        check_rows(rows, root, unreadable)
        by_name = {os.path.basename(os.fsencode(r["path"])): r for r in rows}
        check(by_name[b"sparse"]["size"] == 8 << 30 and by_name[b"sparse"]["size_text"] == "8GB", "sparse sizes")
        if not reads_everything:
            check(by_name[b"locked"]["size"] == 10, "an unreadable folder counts nothing")
            check(by_name[b"locked"]["unreadable"] == 1, f"the folder not read is counted: {by_name[b'locked']}")

        # The oracle's figures agree with du and find wherever nothing is unreadable.
        for name in (b"disk", b"timed", b"older", b"hollow", b"plain", b"links", b"sparse", b"empty"):
            path = os.path.join(root, name)
            check(oracle_figures(path) == du_and_find(path),
                  f"oracle {oracle_figures(path)} != du and find {du_and_find(path)} for {path!r}")
        disk = by_name[b"disk"]
        check(disk["allocated"] < disk["size"] // 1000, f"a sparse file takes almost no space on disk: {disk}")
        check(disk["files"] == 24 and disk["folders"] == 2, f"hard links and a link count once per name: {disk}")
        check(reported_figures(by_name[b"timed"])[1] == 2_000_000_000, f"newest file deep inside: {by_name[b'timed']}")
        check(reported_figures(by_name[b"older"])[1] == 1_900_000_000, f"newest folder inside: {by_name[b'older']}")
        check(by_name[b"hollow"]["files"] == 0 and by_name[b"hollow"]["folders"] == 0
              and by_name[b"hollow"]["newest"] == by_name[b"hollow"]["modified"],
              f"an empty folder's newest change is its own: {by_name[b'hollow']}")
        link_row = by_name[b"link-to-plain"]
        check((link_row["files"], link_row["folders"], link_row["unreadable"]) == (0, 0, 0),
              f"a link row has only its own figures: {link_row}")
        check(by_name[b"empty"]["size"] == 0 and by_name[b"empty"]["size_text"] == "0B", "empty folder")
        check(by_name[b"links"]["size"] == 999 + 2 + 1 + 4 + 7 + 9, "links count their own size, never entered")
        check(by_name[b"link-to-plain"]["size"] == 5, "a link in the listed folder is a row of its own size")
        check("\udcff" in by_name[b"bad\xffname"]["path"], "invalid UTF-8 is surrogate-escaped")

        # Without a folder the report starts at the home folder.
        home = subprocess.run([REPORT, "--json"], capture_output=True, env={**os.environ, "HOME": os.fsdecode(root)})
        home_rows = [json.loads(line) for line in home.stdout.decode().splitlines()]
        check(home.returncode == 0 and sorted(r["path"] for r in home_rows) == sorted(r["path"] for r in rows),
              "no folder lists the home folder")

        # Real trees, as they are on this machine.
        for real in ("/usr/include", "/etc", "/usr/share/doc"):
            if os.path.isdir(real):
                check_rows(run_report(real), real)

        # The whole file system: it finishes, and kernel file systems count nothing.
        whole = subprocess.run([REPORT, "--json", "/"], capture_output=True, timeout=900)
        check(whole.returncode == 0, f"listing / exited {whole.returncode}: {whole.stderr!r}")
        whole_rows = {row["path"]: row for row in map(json.loads, whole.stdout.decode().splitlines())}
        for kernel in ("/proc", "/sys"):
            check(whole_rows.get(kernel, {}).get("size") == 0, f"{kernel} counts nothing: {whole_rows.get(kernel)}")

        # Bad arguments: a clear message and exit code 2.
        for arguments in (["--bogus", base], [base, base]):
            result = subprocess.run([REPORT, *arguments], capture_output=True)
            check(result.returncode == 2 and b"usage" in result.stderr, f"bad arguments {arguments}: {result}")

        # On a terminal the percent is redrawn in place on standard error, then cleared.
        leader, follower = pty.openpty()
        on_terminal = subprocess.run([REPORT, os.fsdecode(root)], stdout=subprocess.DEVNULL, stderr=follower)
        os.close(follower)
        drawn = b""
        try:
            while chunk := os.read(leader, 4096):
                drawn += chunk
        except OSError:
            pass
        os.close(leader)
        steps = [step.strip() for step in drawn.split(b"\r") if step.strip()]
        check(on_terminal.returncode == 0 and steps[-1:] == [b"100%"] and b"50%" in steps and drawn.endswith(b"\r"),
              f"percent on a terminal: {drawn!r}")
        quiet = subprocess.run([REPORT, os.fsdecode(root)], capture_output=True)
        check(b"%" not in quiet.stderr, "no percent when standard error is not a terminal")

        # Folders not read: the table marks the row's sizes, standard error counts them.
        if not reads_everything:
            for arguments in ([], ["--json"]):
                told = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", REPORT,
                                       *arguments, os.fsdecode(root)], capture_output=True)
                check(told.returncode == 0 and told.stderr.count(b"\n") == 1
                      and b"1 folder could not be read" in told.stderr,
                      f"summary of folders not read {arguments}: {told.stderr!r}")
                if not arguments:
                    locked = [line for line in told.stdout.decode().splitlines() if line.split()[1].endswith("/locked")]
                    check(len(locked) == 1 and ">=10B" in locked[0].split(), f"lower bound marked: {locked}")

        # The table: a header and one line per subfolder.
        table = subprocess.run([REPORT, os.fsdecode(root)], capture_output=True)
        lines = table.stdout.decode("utf-8", "replace").splitlines()
        check(table.returncode == 0 and len(lines) == len(rows) + 1 and "路径" in lines[0], "table output")
    finally:
        subprocess.run(["chmod", "-R", "u+rwx", base])
        shutil.rmtree(base)

    total = 1
    print(f"{0 if failures else total} passed, {len(failures) and total} failed")
    sys.exit(1 if failures else 0)


main()
