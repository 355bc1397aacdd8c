#!/usr/bin/env python3
"""Runs ./run.sh as the user running this, on the display it is given, and
checks that the window it starts lists that user's home folder with the web
engine's sandbox left on: the first row, revealed with a right click, is a
folder of $HOME; then searches for it, which starts the web engine's
sandboxed helpers, and checks that they add nothing to standard error.
Answers the disclaimer and closes the window itself.

Usage (from the source folder): run_as_user_driver.py <file_manager_recorder>
"""
import os
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

MAIN_TITLE = "应用数据文件夹大小"
DISCLAIMER_TITLE = "免责声明:"
SANDBOX_NOTICE = "running as root, so the web view runs without its sandbox"
SEARCH_BUTTON = (684, 84)


def wait_until(predicate, timeout, step=0.2, alive=None):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        if alive is not None and alive.poll() is not None:
            return None
        time.sleep(step)
    return None


def visible_window(title):
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"],
                         capture_output=True, text=True).stdout.split()
    return int(ids[0]) if ids else None


def close_window(window_id):
    connection = display.Display()
    window = connection.create_resource_object("window", window_id)
    protocols = connection.intern_atom("WM_PROTOCOLS")
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    window.send_event(protocol.event.ClientMessage(window=window, client_type=protocols,
                                                   data=(32, [delete, X.CurrentTime, 0, 0, 0])))
    connection.flush()


def main():
    recorder = sys.argv[1]
    home = os.path.expanduser("~")
    work = tempfile.mkdtemp(prefix="appdu-user-check-")
    record, ready = os.path.join(work, "record"), os.path.join(work, "ready")
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                           stdout=subprocess.PIPE, text=True)
    address = bus.stdout.readline().strip()
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
    file_manager = subprocess.Popen([recorder, record, ready], env=env)
    log_path = os.path.join(work, "run.log")
    log = open(log_path, "w")
    program = subprocess.Popen(["./run.sh"], env=env, stdout=log, stderr=subprocess.STDOUT)
    failure = None
    try:
        wait_until(lambda: os.path.exists(ready), 10)
        # run.sh installs and builds first.
        box = wait_until(lambda: visible_window(DISCLAIMER_TITLE), 1500, 1.0, program)
        if box is None:
            raise RuntimeError("no disclaimer")
        subprocess.run(["xdotool", "windowfocus", "--sync", str(box)], check=False)
        subprocess.run(["xdotool", "key", "Return"], check=False)
        window = wait_until(lambda: visible_window(MAIN_TITLE), 30, 0.2, program)
        if window is None:
            raise RuntimeError("the window did not appear")

        def revealed():
            subprocess.run(["xdotool", "mousemove", "--window", str(window), "200", "40", "click", "3"],
                           check=False)
            time.sleep(0.5)
            return os.path.exists(record) and open(record, errors="replace").read().strip()

        call = wait_until(revealed, 120, 0, program)
        subprocess.run(["xdotool", "mousemove", "--window", str(window), "200", "40", "click", "1",
                        "mousemove", "--window", str(window), *map(str, SEARCH_BUTTON), "click", "1"],
                       check=False)
        renderer = ["pgrep", "-u", str(os.getuid()), "-f", "QtWebEngineProcess.*--type=renderer"]
        if not wait_until(lambda: subprocess.run(renderer, capture_output=True).returncode == 0, 60):
            raise RuntimeError("searching started no web engine")
        time.sleep(3)
        close_window(window)
        program.wait(timeout=30)
        if not call or " file://" + home + "/" not in call:
            raise RuntimeError("the first row is not a folder of %s: %r" % (home, call))
        if program.returncode != 0:
            raise RuntimeError("run.sh ended with %s" % program.returncode)
        print("the window listed %s; first row revealed: %s" % (home, call.split()[-1]))
    except Exception as error:  # reported with run.sh's output below
        failure = error
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        for process in (file_manager, bus):
            process.kill()
            process.wait()
        log.close()
    output = open(log_path, errors="replace").read()
    if failure is None and SANDBOX_NOTICE in output:
        failure = RuntimeError("the web engine's sandbox was turned off")
    if failure is None and "Fontconfig" in output:
        failure = RuntimeError("the web engine's helpers wrote to standard error")
    if failure is not None:
        print("FAIL: %s\nrun.sh wrote:\n%s" % (failure, output[-4000:]), flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
