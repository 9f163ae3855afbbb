#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Refuses an include or a link of a folder above the including folder under src/.

Each folder of src/ is one library; a folder may include the headers and link the libraries of
its own folder and of folders on lower layers only. Folders on one layer are independent of each
other. A widget-free folder (a layer marked FREE) may in addition include and link only
widget-free folders, and of Qt only Qt Core and Qt DBus (the keyring's transport): nothing in it
can reach for a widget, the screen, the network or a printer. A folder missing from the table is refused too, so that a new folder
gets its place in the order on purpose.
Both include forms count, "folder/X.h" and <folder/X.h> (the latter only for folders of src/, so
<QString>, <QtCore/QString> or <sys/types.h> are no concern). The links are read from each
folder's CMakeLists.txt: tarnwell_folder_library(... LINKS ...) and target_link_libraries(...).
Usage: check_layers.py <src dir>; prints every offence and exits 1 when there is one.
"""
import pathlib
import re
import sys

FREE, WIDGETS = "widget-free", "widgets"

# Lowest first; one line per layer.
LAYERS = [
    (FREE, ["core"]),
    (FREE, ["db"]),
    (FREE, ["settings", "history", "runner", "export", "about", "design", "scripting", "completion"]),
    (FREE, ["profiles"]),
    (WIDGETS, ["ui"]),
    (WIDGETS, ["connection", "schema", "editor"]),
    (WIDGETS, ["query"]),
    (WIDGETS, ["viewers", "controls"]),
    (WIDGETS, ["exportmenu", "designer", "aboutbox"]),
    (WIDGETS, ["app"]),
    (FREE, ["cli"]),
]

RANK = {folder: rank for rank, (_, layer) in enumerate(LAYERS) for folder in layer}
WIDGET_FREE = {folder for kind, layer in LAYERS if kind == FREE for folder in layer}
# The Qt modules a widget-free folder may link, and the other packages it may link: D-Bus is
# how the desktop's keyring is reached (QtKeychain), with no screen behind it.
FREE_QT = {"Core", "DBus"}
FREE_PACKAGES = {"ODBC::ODBC", "Qt6Keychain::Qt6Keychain"}

# An include in code (either form), or a promoted widget's header in a Designer form.
INCLUDE = re.compile(
    r'^\s*#\s*include\s*(?:"([^"/]+)/[^"]*"|<([^</>]+)/[^>]*>)|<header>([^</]+)/[^<]*</header>',
    re.MULTILINE)
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".ui", ".qrc"}

LIBRARY_CALL = re.compile(r"\b(tarnwell_folder_library|target_link_libraries|add_library)\s*\(([^)]*)\)")
QT_MODULE = re.compile(r"^Qt\d*::(\w+)$")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES"}


def refusal(own, target):
    """Why folder own may not use folder target, or None when it may."""
    if target == own:
        return None
    if target not in RANK:
        return f"{target} has no layer in the table"
    if RANK[target] >= RANK[own]:
        where = "the same layer" if RANK[target] == RANK[own] else "a higher layer"
        return f"{target} is on {where} than {own}"
    if own in WIDGET_FREE and target not in WIDGET_FREE:
        return f"{own} is widget-free and {target} is not"
    return None


def include_offences(src, folders):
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
        for quoted, angled, form in INCLUDE.findall(text):
            if angled and angled not in folders and angled not in RANK:
                continue  # a system or library header
            target = quoted or angled or form
            reason = refusal(own, target)
            if reason:
                found.append((relative, target, reason))
    return found


def cmake_calls(path):
    """(command, arguments) of the library calls in a CMakeLists.txt, comments left out."""
    text = "\n".join(line.split("#", 1)[0] for line in path.read_text(encoding="utf-8").splitlines())
    return [(name, args.split()) for name, args in LIBRARY_CALL.findall(text)]


def folder_links(calls):
    """What the folder's libraries and programs link."""
    links = []
    for name, args in calls:
        if name == "tarnwell_folder_library" and "LINKS" in args:
            start = args.index("LINKS") + 1
            stop = args.index("EXTRA") if "EXTRA" in args[start:] else len(args)
            links += args[start:stop]
        elif name == "target_link_libraries":
            links += [arg for arg in args[1:] if arg not in LINK_KEYWORDS]
    return links


def link_offences(src, folders):
    """(CMakeLists.txt, linked library, reason) for every link the order forbids."""
    calls = {folder: cmake_calls(src / folder / "CMakeLists.txt")
             for folder in folders if (src / folder / "CMakeLists.txt").is_file()}
    # Which folder each library belongs to: tarnwell_<folder>, and what a folder adds itself.
    owner = {f"tarnwell_{folder}": folder for folder in folders | set(RANK)}
    for folder, folder_calls in calls.items():
        for name, args in folder_calls:
            if name == "add_library" and args:
                owner[args[0]] = folder
    found = []
    for own, folder_calls in sorted(calls.items()):
        if own not in RANK:
            continue  # the include check already refuses the folder
        cmake = pathlib.Path(own) / "CMakeLists.txt"
        for library in folder_links(folder_calls):
            qt = QT_MODULE.match(library)
            if library in owner:
                reason = refusal(own, owner[library])
            elif library.startswith("tarnwell_"):
                reason = f"{library} is the library of no folder in the table"
            elif own not in WIDGET_FREE:
                reason = None
            elif qt and qt.group(1) not in FREE_QT:
                reason = f"{own} is widget-free and may link Qt Core and DBus only"
            elif not qt and library not in FREE_PACKAGES:
                reason = f"{own} is widget-free and may link Qt Core, ODBC and QtKeychain only"
            else:
                reason = None
            if reason:
                found.append((cmake, library, reason))
    return found


def offences(src):
    """Every include and link the order forbids, as (file, folder or library, reason)."""
    folders = {path.name for path in src.iterdir() if path.is_dir()}
    return include_offences(src, folders) + link_offences(src, folders)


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
        print(f"{src / file}: uses {target}: {reason}", file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
