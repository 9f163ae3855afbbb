#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Refuses a program of a widget-free folder that needs widget code to build or to run.

Looks at everything ninja builds for the target (`ninja -t inputs`): no source, object or library
of a folder that check_layers.py does not mark widget-free, and no Qt library but those
check_layers.py allows (Qt Core, and Qt DBus for the keyring); then at the libraries the built
program loads (ldd): again no other Qt library.
Usage: check_link_closure.py <ninja> <build dir> <target> <program>; prints every offence and
exits 1 when there is one.
"""
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layers  # noqa: E402  (the table of layers lives there)

FOLDER_PATH = re.compile(r"(?:^|/)src/([^/]+)/")
FOLDER_LIBRARY = re.compile(r"(?:^|/)libtarnwell_(\w+)\.a$")
QT_LIBRARY = re.compile(r"(?:^|/)libQt\d*(\w+?)\.so")


def widget_code(path):
    """Why a file of the build or a loaded library is no part of a widget-free program, or None."""
    qt = QT_LIBRARY.search(path)
    if qt and qt.group(1) not in check_layers.FREE_QT:
        return f"Qt {qt.group(1)}"
    folders = FOLDER_PATH.findall(path)
    library = FOLDER_LIBRARY.search(path)
    folder = library.group(1) if library else folders[-1] if folders else None
    if folder in check_layers.RANK and folder not in check_layers.WIDGET_FREE:
        return f"src/{folder} is no widget-free folder"
    return None


def offences(paths):
    """(path, reason) for every path that is widget code."""
    return [(path, reason) for path in paths if (reason := widget_code(path))]


def loaded_libraries(program):
    """The shared libraries the program loads, as ldd names them."""
    out = subprocess.run(["ldd", program], check=True, capture_output=True, text=True).stdout
    return [line.split()[0] for line in out.splitlines() if line.strip()]


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    ninja, build, target, program = argv[1:]
    inputs = subprocess.run([ninja, "-C", build, "-t", "inputs", target],
                            check=True, capture_output=True, text=True).stdout.split()
    if not inputs:
        print(f"ninja knows no inputs of {target}", file=sys.stderr)
        return 2
    bad = offences(inputs) + offences(loaded_libraries(program))
    for path, reason in bad:
        print(f"{target} uses {path}: {reason}", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
