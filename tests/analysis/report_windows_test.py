#!/usr/bin/env python3
"""Runs the Windows appdu-report.exe under Wine on a real tree and checks what
it prints: Windows paths, exact sizes, names that code page 936 lacks (given
on the command line and found in the tree), the table's bytes, the default
folder and the bad-argument rules.

usage: report_windows_test.py WINE appdu-report.exe [NAMES_JSON]
The caller provides the Wine prefix and session (scripts/test-windows.sh).
NAMES_JSON, when given, receives the rows of the tree of code page 936's
awkward names without their times and ages and with paths relative to the tree, so
that the outputs of the two architectures can be compared byte for byte.
Output goes to files, never to pipes: a Wine service started on the way may
hold a pipe open for good.
"""
import datetime
import json
import os
import re
import stat
import subprocess
import sys
import tempfile

WINE, REPORT = sys.argv[1], sys.argv[2]
NAMES_JSON = sys.argv[3] if len(sys.argv) > 3 else None
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def windows_path(path):
    """The path as Windows programs under Wine see it (drive Z: is /)."""
    return "Z:" + path.replace("/", "\\")


def run(arguments, scratch):
    out_path = os.path.join(scratch, "stdout")
    err_path = os.path.join(scratch, "stderr")
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        code = subprocess.run([WINE, REPORT, *arguments], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                              timeout=300).returncode
    with open(out_path, "rb") as out, open(err_path, "rb") as err:
        return code, out.read(), err.read()


def oracle_figures(top):
    """allocated, newest (whole seconds), files, folders, unreadable of a row, as
    Wine shows the tree: the allocation size in a file's directory entry is its
    st_blocks x 512, and a folder's entry gives none (0), as the directory
    query of Windows itself gives folders; the last-write time is the mtime."""
    own = os.lstat(top)
    allocated, newest = 0, own.st_mtime_ns // 10**9
    files = folders = 0
    stack = [top]
    while stack:
        for entry in os.scandir(stack.pop()):
            status = entry.stat(follow_symlinks=False)
            newest = max(newest, status.st_mtime_ns // 10**9)
            if stat.S_ISDIR(status.st_mode):
                folders += 1
                stack.append(entry.path)
            else:
                allocated += status.st_blocks * 512
                files += 1
    return allocated, newest, files, folders, 0


def reported_figures(row):
    newest = row["newest"]
    if newest is not None:
        newest = int(datetime.datetime.fromisoformat(newest).timestamp())
    return row["allocated"], newest, row["files"], row["folders"], row["unreadable"]


def json_rows(arguments, scratch):
    code, out, err = run(["--json", *arguments], scratch)
    check(code == 0, f"exit code {code} for {arguments}: {err!r}")
    return [json.loads(line) for line in out.decode().splitlines()]


def write(root, relative, size, sparse=False):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        if sparse:
            f.truncate(size)
        else:
            f.write(b"x" * size)


def backslash_trail_characters():
    """The 118 characters of code page 936 whose second byte is 0x5C, "\\"
    (乗, 運, 誠...). Python's GBK codec agrees with Windows' table on them; it
    leaves out the user-defined area, which the unit tests cover."""
    found = []
    for lead in range(0x81, 0xFF):
        try:
            character = bytes([lead, 0x5C]).decode("gbk")
        except UnicodeDecodeError:
            continue
        if len(character) == 1 and character.encode("gbk") == bytes([lead, 0x5C]):
            found.append(character)
    check(len(found) == 118, f"{len(found)} characters end in 0x5C")
    return found


def check_awkward_names(root, scratch):
    """Every character ending in the separator's byte at the start, middle
    and end of a name, the euro sign, an emoji and a CJK name: each row has
    its own exact path and size, as one JSON line."""
    tree = os.path.join(root, "names")
    expected = {}
    size = 1
    for c in backslash_trail_characters():
        for name in (c + "x", "a" + c + "b", "x" + c, c):
            expected[name] = size
            size += 1
    for name in ("€", "x€", "📦包管理器", "路径"):
        expected[name] = size
        size += 1
    for name, bytes_ in expected.items():
        write(tree, os.path.join(name, "f"), bytes_)
    code, out, err = run(["--json", windows_path(tree)], scratch)
    check(code == 0, f"names tree exit code {code}: {err!r}")
    rows = [json.loads(line) for line in out.decode().splitlines()]
    prefix = windows_path(tree) + "\\"
    listed = {row["path"][len(prefix):]: row["size"] for row in rows if row["path"].startswith(prefix)}
    check(len(rows) == len(expected) and listed == expected,
          f"names tree: {len(rows)} rows for {len(expected)} names; "
          f"differing: {sorted(set(listed.items()) ^ set(expected.items()))[:10]}")
    if NAMES_JSON:
        # The lines as written, less the tree's own path and the times.
        written_prefix = json.dumps(prefix, ensure_ascii=False)[1:-1].encode()
        with open(NAMES_JSON, "wb") as saved:
            for line in out.splitlines(keepends=True):
                line = line.replace(written_prefix, b"", 1)
                line = re.sub(rb',"modified":(null|"[^"]*"),"age":"[^"]*"', b"", line)
                saved.write(re.sub(rb',"newest":(null|"[^"]*")', b"", line))


def main():
    with tempfile.TemporaryDirectory() as scratch, tempfile.TemporaryDirectory() as root:
        # 路径 (in code page 936), cat🐱 and सब (not in it), a 3 GiB sparse file.
        write(root, "路径/a", 5000)
        write(root, "路径/deeper/still/b", 1234)
        write(root, "cat🐱/सब/x", 777)
        write(root, "big/huge", 3 << 30, sparse=True)
        os.makedirs(os.path.join(root, "empty"))
        write(root, "not-a-folder", 99)

        rows = json_rows([windows_path(root)], scratch)
        expected = [("big", 3 << 30), ("路径", 6234), ("cat🐱", 777), ("empty", 0)]
        check([(row["path"], row["size"]) for row in rows] ==
              [(windows_path(root) + "\\" + name, size) for name, size in expected],
              f"rows of the tree: {rows}")
        check([row["rank"] for row in rows] == [1, 2, 3, 4], f"ranks: {rows}")
        check(rows and rows[0]["size_text"] == "3GB", f"size text past 32 bits: {rows[:1]}")

        # The figures below each row, against the same tree read on Linux: a
        # sparse file takes almost no space, a time set deep inside is the
        # row's newest change.
        os.utime(os.path.join(root, "路径/deeper/still/b"), (2_000_000_000, 2_000_000_000))
        rows = json_rows([windows_path(root)], scratch)
        for row in rows:
            linux_path = os.path.join(root, row["path"].rsplit("\\", 1)[-1])
            expected = oracle_figures(linux_path)
            check(reported_figures(row) == expected,
                  f"{row['path']}: allocated, newest, files, folders, unreadable: {reported_figures(row)} != {expected}")
        by_name = {row["path"].rsplit("\\", 1)[-1]: row for row in rows}
        check(by_name.get("big", {}).get("allocated", 1 << 40) < 1 << 20, f"sparse file on disk: {by_name.get('big')}")
        check(reported_figures(by_name.get("路径", {"allocated": 0, "newest": None, "files": 0, "folders": 0,
                                                     "unreadable": 0}))[1:4] == (2_000_000_000, 2, 2),
              f"newest change deep inside, counts: {by_name.get('路径')}")

        # A folder argument that code page 936 lacks reaches the program whole.
        emoji = windows_path(os.path.join(root, "cat🐱"))
        rows = json_rows([emoji], scratch)
        check([(row["path"], row["size"]) for row in rows] == [(emoji + "\\सब", 777)],
              f"rows below the emoji folder: {rows}")

        # The table, redirected: UTF-8 with "\n" line ends, the header in Chinese.
        code, out, err = run([windows_path(root)], scratch)
        check(code == 0, f"table exit code {code}: {err!r}")
        table = out.decode("utf-8")
        check(b"\r" not in out, "the table has no \\r")
        check(table.splitlines()[0].split() == ["索引", "路径", "修改时间", "大小", "占用空间", "最新改动"],
              f"header: {table!r}")
        # Paths as Windows writes them: one backslash between components.
        check(windows_path(root) + "\\路径 " in table and windows_path(root) + "\\cat🐱 " in table,
              f"names in the table: {table!r}")
        check("\\\\" not in table, f"doubled separators in the table: {table!r}")

        check_awkward_names(root, scratch)

        # No argument: the profile's AppData folder, as Windows writes it.
        rows = json_rows([], scratch)
        names = sorted(row["path"].rsplit("\\", 1)[-1] for row in rows)
        check(names == ["Local", "LocalLow", "Roaming"], f"AppData rows: {rows}")
        check(all(row["path"].startswith("C:\\") and "\\AppData\\" in row["path"] for row in rows),
              f"AppData paths: {rows}")

        # Bad arguments: a message and exit code 2, nothing on standard output.
        for arguments in (["--bogus"], [windows_path(root), windows_path(root)]):
            code, out, err = run(arguments, scratch)
            check(code == 2 and out == b"" and b"usage:" in err, f"{arguments}: {code} {out!r} {err!r}")

    if failures:
        print(f"{len(failures)} failure(s)")
        sys.exit(1)
    print("ok")


main()
