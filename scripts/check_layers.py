#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Refuses an include of a folder above the including file's own folder under src/.

Each folder of src/ is one library; a folder may include its own headers and those of folders on
lower layers only. Folders on the same layer are independent of each other. A folder missing
from the table is refused too, so that a new folder gets its place in the order on purpose.
Usage: check_layers.py <src dir>; prints every offending include and exits 1 when there is one.
"""
import pathlib
import re
import sys

# Lowest first; one line per layer.
LAYERS = [
    ["core"],
    ["db"],
    ["settings", "history", "runner", "export", "about"],
    ["ui"],
    ["connection", "schema"],
    ["query"],
    ["viewers", "controls"],
    ["exportmenu", "designer", "aboutbox"],
    ["app"],
    ["cli"],
]

RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}
# An include in code, or a promoted widget's header in a Designer form.
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"|<header>([^</]+)/[^<]*</header>', re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".ui", ".qrc"}


def offences(src):
    """(file, included folder, reason) for every include the order forbids."""
    found = []
    for path in sorted(src.rglob("*")):
        if not path.is_file() or path.suffix not in SOURCE_SUFFIXES:
            continue
        relative = path.relative_to(src)
        if len(relative.parts) < 2:
            continue  # files at the top of src/ belong to no folder
        own = relative.parts[0]
        if own not in RANK:
            found.append((relative, own, "folder has no layer in the table"))
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for code, form in INCLUDE.findall(text):
            target = code or form
            if target == own:
                continue
            if target not in RANK:
                found.append((relative, target, "included folder has no layer in the table"))
            elif RANK[target] >= RANK[own]:
                where = "the same layer" if RANK[target] == RANK[own] else "a higher layer"
                found.append((relative, target, f"{target} is on {where} than {own}"))
    return found


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    src = pathlib.Path(argv[1])
    if not src.is_dir():
        print(f"no such folder: {src}", file=sys.stderr)
        return 2
    bad = offences(src)
    for file, target, reason in bad:
        print(f"{src / file}: includes {target}/: {reason}", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
