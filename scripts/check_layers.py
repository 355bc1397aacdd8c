#!/usr/bin/env python3
"""Checks every #include "..." of the source tree against the directions the
layers may depend on, and names each include that goes the wrong way:

    front ends (ui/report, ui/qt, ui/win32)
      -> ui (its toolkit-free part)
      -> navigation, lookup, shell
      -> analysis -> encoding -> platform

analysis/file_api sits above analysis and below nothing: no layer includes
it, so the listing cannot pass through it. The OS implementations in
platform/posix and platform/win32 are reached only from their own folder;
everything else goes through the narrow headers of platform/. Files outside
the layer folders (tests, benchmarks) may include anything.

    scripts/check_layers.py [--root DIR] [FILE ...]

checks the C++ files under DIR (by default the tree this script is in), or
only the FILEs given. Exits with 1 when an include goes against the
directions, 0 otherwise.
"""

import argparse
import os
import re
import sys

CORE = ["platform", "encoding", "analysis", "navigation", "lookup", "shell", "ui"]


def below(*layers):
    return set(layers)


# What each layer may include, itself always among them.
ALLOWED = {
    "platform": below("platform"),
    "platform/posix": below("platform/posix", "platform"),
    "platform/win32": below("platform/win32", "platform"),
    "encoding": below("encoding", "platform"),
    "analysis": below("analysis", "encoding", "platform"),
    "analysis/file_api": below("analysis/file_api", "analysis", "encoding", "platform"),
    "navigation": below("navigation", "analysis", "encoding", "platform"),
    "lookup": below("lookup", "analysis", "encoding", "platform"),
    "shell": below("shell", "analysis", "encoding", "platform"),
    "ui": below(*CORE),
    "ui/report": below("ui/report", *CORE),
    "ui/qt": below("ui/qt", *CORE),
    "ui/win32": below("ui/win32", *CORE),
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
SKIPPED_FOLDERS = {".git", "dist", "out", "__pycache__"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer a root-relative path (with "/") belongs to, or None."""
    folder = os.path.dirname(path)
    best = None
    for layer in ALLOWED:
        if (folder == layer or folder.startswith(layer + "/")) and (best is None or len(layer) > len(best)):
            best = layer
    return best


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(
            name for name in subfolders if name not in SKIPPED_FOLDERS and not name.startswith("build")
        )
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def included_path(root, including, name):
    """The root-relative path an include names: from the root, as the build's
    include path has it, or else from the including file's own folder."""
    if os.path.isfile(os.path.join(root, name)):
        return os.path.normpath(name).replace(os.sep, "/")
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace(os.sep, "/")
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return os.path.normpath(name).replace(os.sep, "/")


def problems_in(root, path):
    layer = layer_of(path)
    if layer is None:
        return []
    found = []
    with open(os.path.join(root, path), encoding="utf-8", errors="surrogateescape") as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            name = match.group(1)
            target = layer_of(included_path(root, path, name))
            if target in ALLOWED[layer]:
                continue
            allowed = ", ".join(sorted(ALLOWED[layer]))
            what = f"the {target} layer" if target else "a file outside the layers"
            found.append(f'{path}:{number}: includes "{name}", {what}; {layer} may include only {allowed}')
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("files", nargs="*", help="files to check, relative to the root (default: all)")
    arguments = parser.parse_args()
    root = os.path.abspath(arguments.root)
    files = [
        os.path.relpath(os.path.abspath(name), root).replace(os.sep, "/") if os.path.isabs(name) else name
        for name in arguments.files
    ] or list(source_files(root))

    problems = [problem for path in files for problem in problems_in(root, path)]
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} include(s) against the layers' directions", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
