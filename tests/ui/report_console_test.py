#!/usr/bin/env python3
"""Runs appdu-report on real folders and checks the raw bytes it writes.

- What is not a folder is refused before anything is walked: one line on
  standard error naming the path and the reason, exit code 2, nothing on
  standard output.
- A folder that cannot be read lists as empty, exit code 0, with a message.
- Table mode escapes control characters and invalid UTF-8 in names, so that
  nothing in a name reaches the terminal raw; --json keeps names exact.
- When open files run out and none comes free, no rows are written and the
  exit code is 3: a folder it could not open is never shown as empty.
- Ages come out in Chinese (天, 时, 分, 秒): the program carries the code
  page 936 tables its texts are converted with.
"""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

REPORT = os.path.abspath(sys.argv[1])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def run(arguments, cwd=None, as_user=None):
    command = [REPORT, *arguments]
    if as_user:
        command = ["setpriv", "--reuid=" + as_user, "--regid=nogroup", "--clear-groups", *command]
    # A refused argument must not start a walk: the empty path used to walk
    # the whole file system, which the timeout catches.
    return subprocess.run(command, capture_output=True, cwd=cwd, timeout=60)


def check_refusals(root):
    os.mkfifo(os.path.join(root, "fifo"))
    open(os.path.join(root, "file"), "w").close()
    os.symlink("file", os.path.join(root, "link-to-file"))
    os.symlink("nowhere", os.path.join(root, "broken-link"))
    listener = socket.socket(socket.AF_UNIX)
    listener.bind(os.path.join(root, "socket"))
    j = lambda name: os.path.join(root, name)
    # (arguments, the path named in the message, the reason's words)
    cases = [
        ([""], b'""', b"the path is empty"),
        ([j("missing")], j("missing").encode(), b"no such file or folder"),
        ([j("file")], j("file").encode(), b"it is a file"),
        ([j("link-to-file")], j("link-to-file").encode(), b"it is a file"),
        # A separator after a file's name asks for a folder: it is not one.
        ([j("file") + "/"], (j("file") + "/").encode(), b"it is a file, not a folder"),
        ([j("link-to-file") + "//"], (j("link-to-file") + "//").encode(), b"it is a file, not a folder"),
        ([j("fifo") + "/"], (j("fifo") + "/").encode(), b"it is a FIFO"),
        ([j("broken-link")], j("broken-link").encode(), b"no such file or folder"),
        ([j("fifo")], j("fifo").encode(), b"it is a FIFO"),
        ([j("socket")], j("socket").encode(), b"it is a socket"),
        (["/dev/null"], b"/dev/null", b"it is a device"),
        (["--json", j("file/below")], j("file/below").encode(), b"no such file or folder"),
        # "-" is a path like any other; here nothing of that name exists.
        (["-"], b'"-"', b"no such file or folder"),
        # The path in the message is terminal-safe too.
        ([os.fsdecode(j("esc\x1b[2Jnl\n"))], (j("esc") + "\\e[2Jnl\\n").encode(), b"no such file"),
    ]
    for arguments, named, reason in cases:
        result = run(arguments, cwd=root)
        label = f"refusal of {arguments!r}"
        check(result.returncode == 2, f"{label}: exit code {result.returncode}")
        check(result.stdout == b"", f"{label}: wrote {result.stdout!r}")
        check(result.stderr.count(b"\n") == 1 and result.stderr.endswith(b"\n"),
              f"{label}: not one line: {result.stderr!r}")
        check(named in result.stderr and reason in result.stderr,
              f"{label}: {result.stderr!r} lacks {named!r} or {reason!r}")
        check(b"\x1b" not in result.stderr, f"{label}: raw ESC on stderr")
    listener.close()

    # A folder named "-" in the current folder is listed.
    os.makedirs(os.path.join(root, "-", "sub"))
    result = run(["--json", "-"], cwd=root)
    check(result.returncode == 0 and b'"path":"-/sub"' in result.stdout,
          f'folder "-": exit code {result.returncode}, {result.stdout!r}, {result.stderr!r}')


def check_unreadable(root):
    closed = os.path.join(root, "closed")
    os.makedirs(os.path.join(closed, "sub"))
    os.chmod(root, 0o755)
    os.chmod(closed, 0)
    # Root reads every folder: run as an ordinary user then.
    as_user = "nobody" if os.geteuid() == 0 else None
    for arguments, expected_out in (([closed], "table"), (["--json", closed], b"")):
        result = run(arguments, as_user=as_user)
        label = f"unreadable folder {arguments}"
        check(result.returncode == 0, f"{label}: exit code {result.returncode}, {result.stderr!r}")
        if expected_out == "table":
            check(result.stdout.count(b"\n") == 1, f"{label}: more than the header: {result.stdout!r}")
        else:
            check(result.stdout == expected_out, f"{label}: wrote {result.stdout!r}")
        check(result.stderr.count(b"\n") == 1 and b"cannot read" in result.stderr
              and closed.encode() in result.stderr and b"lists as empty" in result.stderr,
              f"{label}: message {result.stderr!r}")
    os.chmod(closed, 0o755)


# Names and how table mode shows them.
NAMES = [
    (b"red\x1b[31mtext", b"red\\e[31mtext"),
    (b"two\nlines", b"two\\nlines"),
    (b"tab\there\r", b"tab\\there\\r"),
    (b"bell\x07bs\x08\x01", b"bell\\abs\\b\\x01"),
    (b"del\x7f", b"del\\x7f"),
    (b"c1csi\xc2\x9b2J", b"c1csi\\xc2\\x9b2J"),
    (b"bad\xff\x9bbyte", b"bad\\xff\\x9bbyte"),
    (b"cut\xe8\xb7", b"cut\\xe8\\xb7"),
    (b"back\\slash", b"back\\\\slash"),
    (b"\xe5\xbe\xae\xe4\xbf\xa1 \xf0\x9f\x90\xb1", b"\xe5\xbe\xae\xe4\xbf\xa1 \xf0\x9f\x90\xb1"),
]


def check_escaping(root):
    top = os.path.join(root, "names").encode()
    os.makedirs(top)
    for index, (name, _) in enumerate(NAMES):
        folder = os.path.join(top, name)
        os.mkdir(folder)
        with open(os.path.join(folder, b"f"), "wb") as f:
            f.truncate(1000 * (index + 1))  # distinct sizes, a known order
        # A day, an hour, a minute and a second old: every unit of the age,
        # which is a code page 936 text the program converts for output.
        past = time.time() - 90061
        os.utime(folder, (past, past))

    table = run([top]).stdout
    lines = table.split(b"\n")
    check(lines[-1] == b"" and len(lines) == len(NAMES) + 2,
          f"table: {len(lines) - 2} rows for {len(NAMES)} folders:\n{table!r}")
    for byte in table:
        if byte < 0x20 and byte != 0x0A or byte == 0x7F:
            check(False, f"table: raw control byte {byte:#x}")
    try:
        text = table.decode("utf-8")
        check(not any(0x80 <= ord(c) <= 0x9F for c in text), "table: a raw C1 control")
    except UnicodeDecodeError as error:
        check(False, f"table: not UTF-8: {error}")
    # Largest first: the last name is on the first row.
    for row, (name, shown) in zip(lines[1:], reversed(NAMES)):
        check(top + b"/" + shown in row, f"table row {row!r} lacks {shown!r}")

    rows = [json.loads(line) for line in run(["--json", top]).stdout.decode().splitlines()]
    check([os.fsencode(r["path"]) for r in rows] == [top + b"/" + n for n, _ in reversed(NAMES)],
          f"json paths: {[r['path'] for r in rows]!r}")
    for r in rows:
        check(re.fullmatch(r"1天1时1分\d+秒", r["age"]), f"json age {r['age']!r}")


def check_out_of_descriptors(root):
    import resource
    for name in ("a/inner", "b/inner"):
        os.makedirs(os.path.join(root, name))
        with open(os.path.join(root, name, "f"), "wb") as f:
            f.write(b"x" * 100)

    def few_descriptors():
        # The standard three and the folder listed: nothing below it opens.
        resource.setrlimit(resource.RLIMIT_NOFILE, (5, resource.getrlimit(resource.RLIMIT_NOFILE)[1]))

    result = subprocess.run([REPORT, "--json", root], capture_output=True, timeout=60, preexec_fn=few_descriptors,
                            close_fds=True)
    check(result.returncode == 3 and result.stdout == b"" and b"open files" in result.stderr,
          f"out of descriptors: {result.returncode}, {result.stdout!r}, {result.stderr!r}")
    result = run(["--json", root])
    sizes = [json.loads(line)["size"] for line in result.stdout.decode().splitlines()]
    check(result.returncode == 0 and sizes == [100, 100], f"with descriptors: {result.returncode}, {sizes}")


def main():
    for part in (check_refusals, check_unreadable, check_escaping, check_out_of_descriptors):
        root = tempfile.mkdtemp(prefix="appdu-report-")
        try:
            part(root)
        finally:
            for folder, subfolders, _ in os.walk(root):
                for name in subfolders:
                    os.chmod(os.path.join(folder, name), 0o755)
            shutil.rmtree(root)
    if failures:
        sys.exit(f"{len(failures)} failures")
    print("all passed")


main()
