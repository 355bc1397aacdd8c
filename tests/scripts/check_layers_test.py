#!/usr/bin/env python3
"""scripts/check_layers.py against small trees with one include each, and
against the real tree."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check_layers.py")

# Headers the includes below name; a tree holds all of them.
HEADERS = [
    "platform/file_system.h",
    "platform/posix/posix_paths.h",
    "encoding/text.h",
    "analysis/listing.h",
    "analysis/file_api/file_enumeration.h",
    "navigation/navigation.h",
    "lookup/search_query.h",
    "ui/row_details.h",
    "ui/qt/main_window.h",
    "ui/win32/main_window.h",
    "tests/support/temp_tree.h",
]


def check(files, *only):
    """Runs the check on a tree of HEADERS plus `files` (path: text)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in [(header, "#pragma once\n") for header in HEADERS] + list(files.items()):
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as file:
                file.write(text)
        return subprocess.run(
            [sys.executable, CHECK, "--root", root, *only], capture_output=True, text=True, check=False
        )


class CheckLayers(unittest.TestCase):
    def test_a_back_edge_fails_naming_the_file_the_line_and_the_include(self):
        cases = [
            ("analysis/walk.cpp", "navigation/navigation.h"),  # up a layer
            ("encoding/codepage.cpp", "analysis/listing.h"),
            ("navigation/moves.cpp", "lookup/search_query.h"),  # across, between peers
            ("analysis/listing.cpp", "analysis/file_api/file_enumeration.h"),  # into the file API
            ("ui/row_details.cpp", "ui/qt/main_window.h"),  # the core part into a front end
            ("ui/qt/window.cpp", "ui/win32/main_window.h"),  # one front end into another
            ("ui/row_details.cpp", "platform/posix/posix_paths.h"),  # past the narrow headers
            ("platform/file_system.h", "platform/posix/posix_paths.h"),
            ("analysis/listing.cpp", "support/temp_tree.h"),  # the core into the tests
        ]
        for path, include in cases:
            with self.subTest(path=path, include=include):
                result = check({path: f'#include <vector>\n\n#include "{include}"\n'})
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f'{path}:3: includes "{include}"', result.stderr)

    def test_includes_down_the_layers_pass(self):
        cases = [
            ("encoding/codepage.cpp", "platform/file_system.h"),
            ("analysis/listing.cpp", "encoding/text.h"),
            ("analysis/file_api/file_enumeration.cpp", "analysis/listing.h"),
            ("navigation/moves.cpp", "analysis/listing.h"),
            ("ui/row_details.cpp", "navigation/navigation.h"),
            ("ui/qt/window.cpp", "ui/row_details.h"),
            ("ui/qt/window.cpp", "main_window.h"),  # beside the including file
            ("platform/posix/file_system_posix.cpp", "platform/posix/posix_paths.h"),
            ("tests/analysis/listing_test.cpp", "analysis/file_api/file_enumeration.h"),
            ("bench/walk.cpp", "platform/posix/posix_paths.h"),
        ]
        for path, include in cases:
            with self.subTest(path=path, include=include):
                result = check({path: f'#include "{include}"\n'})
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_only_the_files_given_are_checked(self):
        files = {"analysis/bad.cpp": '#include "navigation/navigation.h"\n', "analysis/good.cpp": ""}
        self.assertEqual(check(files, "analysis/good.cpp").returncode, 0)
        self.assertEqual(check(files, "analysis/bad.cpp").returncode, 1)

    def test_the_tree_itself_passes(self):
        result = subprocess.run([sys.executable, CHECK], capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    unittest.main()
