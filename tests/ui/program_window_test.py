#!/usr/bin/env python3
"""Runs the real program on the display it is given and checks, from outside:
- 取消 (Esc) and closing the disclaimer end it with exit code 0, and no
  window but the disclaimer is ever mapped;
- 确定 shows the window, made once, at (50, 50), 1100 x 447, lists the home folder (a
  right click on the first row reaches the file manager with the largest
  folder), a screenshot is saved, and closing the window ends it with 0;
- nothing is created in HOME or the XDG folders, a search included;
- before the first search no web engine process runs; the search starts one;
- as root, the sandbox notice is written once on standard error, and a
  search adds nothing there (the web engine's diagnostics stay out);
- SIGTERM, SIGINT and SIGHUP, at the disclaimer and during a listing, end the
  program as that signal does, with its private folder removed, and so does
  nothing of it stay behind without XDG_RUNTIME_DIR;
- with DISPLAY pointing at no server it says so in one line and exits 1,
  without a core dump and without leaving anything behind;
- SIGTERM after a search takes the web engine's processes along;
- at a scale factor of 2 the window is 2200 x 894 pixels (a screenshot is saved);
- a run killed with SIGKILL leaves its private folder, which the next start
  removes, keeping the folder of a run still going and one made by hand;
- the X server killed under the window (after a search) ends it with exit
  code 1, its web engine and its private folder gone with it;
- a platform plugin that does not exist ends the start, leaving nothing;
- with XAUTHORITY unset and the display's cookie in HOME/.Xauthority the
  window still opens.

Usage: program_window_test.py <appdu> <file_manager_recorder> <artefact dir>
Needs a display of its own (DISPLAY), xdotool, dbus-daemon, ImageMagick's import and python3-xlib.
"""
import os
import secrets
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X, display, protocol

from window_driving import check, failures, process_tree, visible_window, wait_until

MAIN_TITLE = "应用数据文件夹大小"
DISCLAIMER_TITLE = "免责声明:"
SANDBOX_NOTICE = "appdu: running as root, so the web view runs without its sandbox"



def snapshot(folders):
    """Every entry below the folders, with its kind, size and modification time."""
    entries = {}
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            for name in dirs + files:
                path = os.path.join(root, name)
                info = os.lstat(path)
                entries[path] = (info.st_mode, info.st_size, info.st_mtime_ns)
    return entries


class MapWatcher:
    """Collects the top-level windows mapped on the display."""

    def __init__(self):
        self.display = display.Display()
        self.root = self.display.screen().root
        self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.display.sync()
        self.mapped = set()

    def drain(self):
        self.display.sync()
        while self.display.pending_events():
            event = self.display.next_event()
            if event.type == X.MapNotify:
                self.mapped.add(event.window.id)
        return self.mapped

    def close_window(self, window_id):
        """Asks the window to close, as a window manager's close button does."""
        window = self.display.create_resource_object("window", window_id)
        protocols = self.display.intern_atom("WM_PROTOCOLS")
        delete = self.display.intern_atom("WM_DELETE_WINDOW")
        event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                             data=(32, [delete, X.CurrentTime, 0, 0, 0]))
        window.send_event(event)
        self.display.flush()


class Fixture:
    def __init__(self, recorder):
        self.dir = tempfile.mkdtemp(prefix="appdu-program-")
        self.home = os.path.join(self.dir, "home")
        self.xdg = {name: os.path.join(self.dir, "xdg", name) for name in ("config", "cache", "data", "state")}
        for folder in self.xdg.values():
            os.makedirs(folder)
        self.runtime = os.path.join(self.dir, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        # The program's temporary folder, which must be empty whenever it has ended.
        self.tmp = os.path.join(self.dir, "tmp")
        os.makedirs(self.tmp)
        for relative, size in (("big/deep/a", 300000), ("文档/b", 20000), (".cache/c", 5000)):
            path = os.path.join(self.home, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(b"x" * size)
        self.record = os.path.join(self.dir, "record")
        ready = os.path.join(self.dir, "ready")
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                    stdout=subprocess.PIPE, text=True)
        self.bus_address = self.bus.stdout.readline().strip()
        self.recorder = subprocess.Popen([recorder, self.record, ready],
                                         env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus_address))
        if not wait_until(lambda: os.path.exists(ready), 10):
            raise RuntimeError("the recording file manager did not start")

    def environment(self):
        env = dict(os.environ)
        for name in ("USERPROFILE", "QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS", "APPDU_DEBUG",
                     "QT_LOGGING_RULES"):
            env.pop(name, None)
        env.update(HOME=self.home, XDG_CONFIG_HOME=self.xdg["config"], XDG_CACHE_HOME=self.xdg["cache"],
                   XDG_DATA_HOME=self.xdg["data"], XDG_STATE_HOME=self.xdg["state"],
                   XDG_RUNTIME_DIR=self.runtime, DBUS_SESSION_BUS_ADDRESS=self.bus_address, TMPDIR=self.tmp)
        return env

    def left_in_tmp(self):
        """What the runs so far left in the temporary folder, cleared so
        that the next check sees only its own run's."""
        left = sorted(os.listdir(self.tmp))
        for name in left:
            shutil.rmtree(os.path.join(self.tmp, name), ignore_errors=True)
        return left

    def calls(self):
        try:
            with open(self.record, encoding="utf-8", errors="replace") as lines:
                return [line.strip() for line in lines if line.strip()]
        except FileNotFoundError:
            return []

    def close(self):
        for process in (self.recorder, self.bus):
            process.kill()
            process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def start(appdu, fixture, command=None, env=None):
    return subprocess.Popen(command or [appdu], env=env or fixture.environment(), stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, errors="replace")


def engine_processes(pid):
    names = []
    for member in process_tree(pid)[1:]:
        try:
            with open("/proc/%d/comm" % member) as comm:
                names.append(comm.read().strip())
        except OSError:
            pass
    return [name for name in names if "WebEngine" in name]


def finish(process, what):
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        check(False, what + ": the program did not end; it wrote: " + process.stderr.read()[-2000:])
        return ""
    stderr = process.stderr.read()
    check(process.returncode == 0, "%s: exit code %s; it wrote: %s" % (what, process.returncode, stderr[-2000:]))
    notices = stderr.count(SANDBOX_NOTICE)
    check(notices == (1 if os.geteuid() == 0 else 0), "%s: the sandbox notice was written %d times" % (what, notices))
    return stderr


def disclaimer_shown(process, what):
    """The disclaimer's window, or None (the program ended, its output shown)."""
    box = wait_until(lambda: visible_window(DISCLAIMER_TITLE), 20)
    check(box is not None, what + ": no disclaimer")
    if box is None:
        give_up(process)
    return box


def give_up(process):
    process.kill()
    print("the program wrote: " + process.communicate()[1][-2000:], flush=True)


def press_ok(box, what):
    """Presses 确定 on the disclaimer; the main window, or None."""
    subprocess.run(["xdotool", "windowfocus", "--sync", str(box)], check=False)
    subprocess.run(["xdotool", "key", "Return"], check=False)
    window = wait_until(lambda: visible_window(MAIN_TITLE), 20)
    check(window is not None, what + ": the window did not appear")
    return window


def ended_by_signal(process, number, what):
    """Sends the signal; whether the program ended within 30 s (it is given
    up otherwise)."""
    os.kill(process.pid, number)
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        give_up(process)
        check(False, what + ": the program did not end")
        return False
    return True


def launch(appdu, fixture, watcher, what):
    """Starts the program with the watcher's record cleared; returns the
    process and its disclaimer's window (None when it gave up)."""
    watcher.drain()
    watcher.mapped.clear()
    process = start(appdu, fixture)
    return process, disclaimer_shown(process, what)


def refuse(appdu, fixture, watcher, how):
    what = "disclaimer refused with " + how
    process, box = launch(appdu, fixture, watcher, what)
    if box is None:
        return
    if how == "Esc":
        subprocess.run(["xdotool", "windowfocus", "--sync", str(box)], check=False)
        subprocess.run(["xdotool", "key", "Escape"], check=False)
    else:
        watcher.close_window(box)
    finish(process, what)
    mapped = watcher.drain()
    check(box in mapped, what + ": the watcher did not see the disclaimer mapped")
    others = mapped - {box}
    check(not others, what + ": windows other than the disclaimer were mapped: %s" % sorted(others))


def accept(appdu, fixture, watcher, artefacts):
    what = "disclaimer accepted"
    process, box = launch(appdu, fixture, watcher, what)
    if box is None:
        return
    subprocess.run(["import", "-window", "root", os.path.join(artefacts, "disclaimer.png")], check=False)
    window = press_ok(box, what)
    if window is None:
        give_up(process)
        return
    # The window is made once: one that is shown, destroyed and made again
    # flickers, and whoever found the first one holds a window that is gone.
    time.sleep(1)
    mapped = watcher.drain()
    check(mapped == {box, window}, what + ": windows mapped %s, expected only the disclaimer %#x and the window %#x"
          % (sorted(hex(w) for w in mapped), box, window))
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                              capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in geometry.split())
    check((values.get("X"), values.get("Y"), values.get("WIDTH"), values.get("HEIGHT")) == ("50", "50", "1100", "447"),
          what + ": window geometry " + geometry.replace("\n", " "))

    # The rows are written when the listing ends; a right click on the first
    # row then reveals the largest folder.
    expected = "file://" + fixture.home + "/big"
    def revealed():
        subprocess.run(["xdotool", "mousemove", "--window", str(window), "200", "40", "click", "3"], check=False)
        return wait_until(lambda: fixture.calls(), 0.5)
    calls = wait_until(revealed, 20, 0)
    check(bool(calls) and calls[0].endswith(" " + expected),
          what + ": the first row's reveal: %s (expected ... %s)" % (calls, expected))
    # The web engine starts on the first search, not before.
    check(not engine_processes(process.pid),
          what + ": web engine processes before any search: %s" % engine_processes(process.pid))
    # A search starts the web engine's network side, which must leave
    # nothing behind either.
    subprocess.run(["xdotool", "mousemove", "--window", str(window), "684", "84", "click", "1"], check=False)
    check(wait_until(lambda: engine_processes(process.pid), 20) is not None,
          what + ": no web engine process after a search")
    subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
    time.sleep(2)
    subprocess.run(["import", "-window", "root", os.path.join(artefacts, "program_window.png")], check=False)
    watcher.close_window(window)
    stderr = finish(process, what)
    # The web engine's diagnostics stay out of standard error (APPDU_DEBUG=1 shows them).
    noise = [line for line in stderr.splitlines() if line.strip() and line != SANDBOX_NOTICE]
    check(not noise, what + ": standard error holds more than the sandbox notice: %s" % noise[:5])
    check_nothing_left(fixture, what)


def check_nothing_left(fixture, what):
    left = fixture.left_in_tmp()
    check(not left, what + ": left in the temporary folder: %s" % left)


def wide_home(fixture):
    """A home folder whose listing takes seconds: as root, each subfolder
    holds a private bind mount of /usr, in a mount namespace of the
    program's own (gone with it). Otherwise None."""
    if os.geteuid() != 0 or not shutil.which("unshare"):
        return None
    home = os.path.join(fixture.dir, "wide")
    mounts = []
    for i in range(12):
        target = os.path.join(home, "usr%02d" % i, "usr")
        os.makedirs(target)
        mounts.append("mount --bind /usr %s" % target)
    probe = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c", mounts[0]],
                           capture_output=True, text=True)
    return (home, mounts) if probe.returncode == 0 else None


def end_by_signal(appdu, fixture, watcher, number, when, wide):
    """Sends signal `number` at the disclaimer or once the window lists."""
    name = signal.Signals(number).name
    what = "%s %s" % (name, when)
    env = fixture.environment()
    command = None
    if when == "during a listing" and wide is not None:
        home, mounts = wide
        env["HOME"] = home
        command = ["unshare", "-m", "--propagation", "private", "sh", "-c",
                   " && ".join(mounts) + ' && exec "$0"', appdu]
    if number == signal.SIGHUP:
        # Qt must not leave a runtime folder of its own behind either (it
        # would make TMPDIR/runtime-<user>).
        env.pop("XDG_RUNTIME_DIR")
    watcher.drain()
    process = start(appdu, fixture, command, env)
    box = disclaimer_shown(process, what)
    if box is None:
        return
    if when == "during a listing":
        window = press_ok(box, what)
        time.sleep(0.5)
        with open("/proc/%d/stat" % process.pid) as stat:
            busy = stat.read().rsplit(")", 1)[1].split()[0] == "R"
        print("%s: the program was %s when signalled" % (what, "busy" if busy else "idle"), flush=True)
    if not ended_by_signal(process, number, what):
        return
    stderr = process.stderr.read()
    check(process.returncode == -number,
          "%s: ended with %s, expected by the signal; it wrote: %s" % (what, process.returncode, stderr[-2000:]))
    check_nothing_left(fixture, what)


def end_after_search(appdu, fixture, watcher):
    """SIGTERM once the web engine runs: its processes go with the program."""
    what = "SIGTERM after a search"
    watcher.drain()
    process = start(appdu, fixture)
    box = disclaimer_shown(process, what)
    if box is None:
        return
    window = press_ok(box, what)
    if window is None:
        give_up(process)
        return
    subprocess.run(["xdotool", "mousemove", "--window", str(window), "684", "84", "click", "1"], check=False)
    engines = wait_until(lambda: process_tree(process.pid)[1:] if engine_processes(process.pid) else None, 20)
    check(engines is not None, what + ": no web engine process after a search")
    if not ended_by_signal(process, signal.SIGTERM, what):
        return
    check(process.returncode == -signal.SIGTERM, "%s: ended with %s" % (what, process.returncode))
    left = [pid for pid in engines or [] if wait_until(lambda: not os.path.exists("/proc/%d" % pid), 10) is None]
    check(not left, what + ": engine processes outlived the program: %s" % left)
    check_nothing_left(fixture, what)


def scaled(appdu, fixture, artefacts):
    """At a scale factor of 2 the layout keeps its device-independent sizes:
    the window is twice as large in pixels; a screenshot to look at."""
    what = "scale factor 2"
    env = fixture.environment()
    env["QT_SCALE_FACTOR"] = "2"
    process = start(appdu, fixture, env=env)
    box = disclaimer_shown(process, what)
    if box is None:
        return
    window = press_ok(box, what)
    if window is None:
        give_up(process)
        return
    time.sleep(1)
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)],
                              capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in geometry.split())
    check((values.get("WIDTH"), values.get("HEIGHT")) == ("2200", "894"),
          what + ": window geometry " + geometry.replace("\n", " "))
    subprocess.run(["import", "-window", "root", os.path.join(artefacts, "program_window_scale2.png")], check=False)
    os.kill(process.pid, signal.SIGTERM)
    process.wait(timeout=30)
    check_nothing_left(fixture, what)


def no_display(appdu, fixture):
    what = "DISPLAY pointing nowhere"
    env = fixture.environment()
    env["DISPLAY"] = ":4095"
    process = subprocess.run([appdu], env=env, capture_output=True, text=True, errors="replace", timeout=60)
    lines = process.stderr.splitlines()
    # 1, not an abort (-6, with a core dump).
    check(process.returncode == 1, "%s: exit code %s (1 expected)" % (what, process.returncode))
    check(len(lines) == 1 and ":4095" in lines[0] and "DISPLAY" in lines[0],
          "%s: expected one line naming the display, got %r" % (what, process.stderr))
    check_nothing_left(fixture, what)


def private_folders(fixture):
    return sorted(name for name in os.listdir(fixture.tmp) if name.startswith("appdu-"))


def search_started(process, window, what, env=None):
    """Clicks 搜索 on the first row; whether the web engine then runs."""
    subprocess.run(["xdotool", "mousemove", "--window", str(window), "684", "84", "click", "1"], check=False,
                   env=env)
    engines = wait_until(lambda: engine_processes(process.pid), 20)
    check(engines is not None, what + ": no web engine process after a search")
    return engines is not None


def killed_then_started_again(appdu, fixture, watcher):
    """A run killed with SIGKILL cannot clean up: the next start removes what
    it left, and nothing of a run still going or made by hand."""
    what = "SIGKILL, then a new start"
    killed, box = launch(appdu, fixture, watcher, what)
    if box is None:
        return
    window = press_ok(box, what)
    if window is None or not search_started(killed, window, what):
        give_up(killed)
        return
    engines = process_tree(killed.pid)[1:]
    killed.kill()
    killed.wait()
    left = private_folders(fixture)
    check(len(left) == 1, what + ": expected the killed run's private folder to be left, found %s" % left)
    wait_until(lambda: not [pid for pid in engines if os.path.exists("/proc/%d" % pid)], 10)
    by_hand = os.path.join(fixture.tmp, "appdu-by-hand")
    os.makedirs(by_hand)
    with open(os.path.join(by_hand, "data"), "w") as out:
        out.write("mine")

    going, box = launch(appdu, fixture, watcher, what + " (the next start)")
    if box is None:
        return
    now = private_folders(fixture)
    check(not set(left) & set(now), what + ": the killed run's folder %s is still there: %s" % (left, now))
    check("appdu-by-hand" in now, what + ": a folder made by hand was removed")
    going_folders = set(now) - {"appdu-by-hand"}
    check(len(going_folders) == 1, what + ": the new run's private folders: %s" % sorted(going_folders))

    # A third start while the second one still runs keeps its folder.
    third = start(appdu, fixture)
    third_made = wait_until(lambda: set(private_folders(fixture)) - going_folders - {"appdu-by-hand"}, 20)
    check(third_made is not None, what + ": the third start made no private folder")
    check(going_folders <= set(private_folders(fixture)),
          what + ": the folder of the run still going was removed")
    for process in (third, going):
        if ended_by_signal(process, signal.SIGTERM, what):
            check(process.returncode == -signal.SIGTERM, "%s: ended with %s" % (what, process.returncode))
    shutil.rmtree(by_hand)
    check_nothing_left(fixture, what)


def own_display(folder, with_cookie=False):
    """An X server of the test's own, one that it may kill, on a free display
    number; with_cookie: it admits only clients holding the cookie written
    to folder/.Xauthority. Returns the server and the display's name."""
    number = next(n for n in range(300 + os.getpid() % 300, 1000)
                  if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n))
    name = ":%d" % number
    # -noreset: the program's check of the display, its first client, must not reset it.
    command = ["Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"]
    if with_cookie:
        auth = os.path.join(folder, ".Xauthority")
        subprocess.run(["xauth", "-f", auth, "add", name, ".", secrets.token_hex(16)], check=True,
                       capture_output=True)
        command += ["-auth", auth]
    server = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_until(lambda: os.path.exists("/tmp/.X11-unix/X%d" % number), 20):
        raise RuntimeError("Xvfb did not start on " + name)
    return server, name


def display_lost(appdu, fixture):
    """The X server goes away under the window: the program ends as Qt ends
    it (exit code 1), with its web engine and its private folder."""
    what = "X server killed under the window"
    server, name = own_display(fixture.dir)
    env = fixture.environment()
    env["DISPLAY"] = name
    try:
        process = start(appdu, fixture, env=env)
        box = wait_until(lambda: visible_window(DISCLAIMER_TITLE, env), 20)
        check(box is not None, what + ": no disclaimer")
        if box is None:
            give_up(process)
            return
        subprocess.run(["xdotool", "windowfocus", "--sync", str(box)], check=False, env=env)
        subprocess.run(["xdotool", "key", "Return"], check=False, env=env)
        window = wait_until(lambda: visible_window(MAIN_TITLE, env), 20)
        check(window is not None, what + ": the window did not appear")
        if window is None or not search_started(process, window, what, env):
            give_up(process)
            return
        engines = process_tree(process.pid)[1:]
    finally:
        server.kill()
        server.wait()
    try:
        process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        give_up(process)
        check(False, what + ": the program did not end")
        return
    stderr = process.stderr.read()
    check(process.returncode == 1, "%s: exit code %s; it wrote: %s" % (what, process.returncode, stderr[-2000:]))
    left = [pid for pid in engines if wait_until(lambda: not os.path.exists("/proc/%d" % pid), 10) is None]
    check(not left, what + ": engine processes outlived the program: %s" % left)
    check_nothing_left(fixture, what)


def no_platform_plugin(appdu, fixture):
    """A platform plugin that does not exist: Qt gives up the start (with an
    abort) and nothing is left behind."""
    what = "QT_QPA_PLATFORM naming no plugin"
    env = fixture.environment()
    env["QT_QPA_PLATFORM"] = "no-such-platform"
    process = subprocess.run([appdu], env=env, capture_output=True, text=True, errors="replace", timeout=60)
    check(process.returncode == -signal.SIGABRT and "no-such-platform" in process.stderr,
          "%s: exit code %s; it wrote: %s" % (what, process.returncode, process.stderr[-2000:]))
    check_nothing_left(fixture, what)


def cookie_in_home(appdu, fixture):
    """Without XAUTHORITY the display's cookie is found in HOME/.Xauthority:
    the real home's, although the program gives itself a private HOME."""
    what = "cookie only in HOME/.Xauthority"
    home = os.path.join(fixture.dir, "cookie-home")
    os.makedirs(home)
    server, name = own_display(home, with_cookie=True)
    env = fixture.environment()
    env.update(DISPLAY=name, HOME=home)
    env.pop("XAUTHORITY", None)
    try:
        process = start(appdu, fixture, env=env)
        box = wait_until(lambda: visible_window(DISCLAIMER_TITLE, env) or process.poll() is not None, 20)
        check(box is not True and box is not None, what + ": no disclaimer")
        if box is True or box is None:
            give_up(process)
        elif ended_by_signal(process, signal.SIGTERM, what):
            check(process.returncode == -signal.SIGTERM, "%s: ended with %s" % (what, process.returncode))
    finally:
        server.kill()
        server.wait()
    check_nothing_left(fixture, what)


def main():
    appdu, recorder, artefacts = sys.argv[1:4]
    if not os.environ.get("DISPLAY"):
        print("needs a display (run under xvfb-run)")
        return 1
    os.makedirs(artefacts, exist_ok=True)
    fixture = Fixture(recorder)
    try:
        watched = [fixture.home] + list(fixture.xdg.values())
        before = snapshot(watched)
        watcher = MapWatcher()
        refuse(appdu, fixture, watcher, "Esc")
        refuse(appdu, fixture, watcher, "the close button")
        accept(appdu, fixture, watcher, artefacts)
        no_display(appdu, fixture)
        end_after_search(appdu, fixture, watcher)
        scaled(appdu, fixture, artefacts)
        killed_then_started_again(appdu, fixture, watcher)
        display_lost(appdu, fixture)
        no_platform_plugin(appdu, fixture)
        cookie_in_home(appdu, fixture)
        wide = wide_home(fixture)
        if wide is None:
            print("not root (or no unshare): the listing signalled is the small home folder's", flush=True)
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for when in ("at the disclaimer", "during a listing"):
                end_by_signal(appdu, fixture, watcher, number, when, wide)
        after = snapshot(watched)
        added = sorted(set(after) - set(before))
        changed = sorted(path for path in before if after.get(path) != before[path])
        check(not added and not changed, "HOME or XDG folders changed: added %s, changed %s" % (added, changed))
    finally:
        fixture.close()
    print("screenshots in " + artefacts)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
