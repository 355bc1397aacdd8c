"""What the scripts that drive a real program's windows from outside share:
finding a window, waiting for something, a program's process tree, and the
checks that a test script reports at its end."""
import subprocess
import time

# Every failed check, in order; a test script exits non-zero when any failed.
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, flush=True)


def wait_until(predicate, timeout, step=0.1):
    """The predicate's first true value within `timeout` seconds, or None."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def visible_window(title, env=None):
    """The first visible window with exactly this title, or None; on the
    display of `env` when given."""
    result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"],
                            capture_output=True, text=True, env=env)
    ids = result.stdout.split()
    return int(ids[0]) if ids else None


def process_tree(pid):
    """The process and all its descendants."""
    tree, queue = [], [pid]
    while queue:
        current = queue.pop()
        tree.append(current)
        try:
            with open("/proc/%d/task/%d/children" % (current, current)) as children:
                queue.extend(int(child) for child in children.read().split())
        except OSError:
            pass
    return tree
