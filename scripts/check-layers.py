#!/usr/bin/env python3
"""Checks that the folders of each program form a stack: a folder's sources
(not its tests) include headers only of its own folder and of folders below
it, and its CMake targets link only targets of folders below it.

Upward uses that predate the check are listed in scripts/layers-known.txt;
each is a call that still wants an interface declared below and installed
from above. A use not in that list fails the check; a listed use that is
gone is reported so the line can be deleted.

Usage: scripts/check-layers.py   (exit 1 and one line per new upward use)
"""
import os
import re
import sys

# Lowest first.
STACKS = {
    "client": ["foundation", "messages", "trade", "business", "controls", "shell", "panels", "queries",
               "services", "fixing", "pledge", "settings"],
    "quotation": ["foundation", "controls", "datalink", "chart", "trend", "kline", "indicators", "grid", "shell",
                  "views", "panels", "reports", "tools", "settings"],
    "formulary": ["engine", "manager", "analysis"],
}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LINK = re.compile(r"target_link_libraries\s*\(([^)]*)\)", re.S)


def level(top, folder):
    order = STACKS[top]
    return order.index(folder) if folder in order else None


def target_folder(top, name):
    """The folder of a target named <top>_<folder>[_...], else None."""
    if not name.startswith(top + "_"):
        return None
    rest = name[len(top) + 1:]
    best = None
    for folder in STACKS[top]:
        if rest == folder or rest.startswith(folder + "_"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def in_tests(path):
    return "tests" in path.split(os.sep)


def upward_uses(root):
    uses = []
    for top, order in STACKS.items():
        for folder in order:
            base = os.path.join(root, top, folder)
            if not os.path.isdir(base):
                continue
            mine = level(top, folder)
            for here, dirs, files in os.walk(base):
                dirs[:] = [d for d in dirs if d != "tests"]
                for name in sorted(files):
                    path = os.path.join(here, name)
                    rel = os.path.relpath(path, root)
                    if name.endswith(SOURCE_SUFFIXES):
                        with open(path, encoding="utf-8", errors="replace") as source:
                            for line in source:
                                match = INCLUDE.match(line)
                                if not match:
                                    continue
                                parts = match.group(1).split("/")
                                if len(parts) >= 3 and parts[0] == top:
                                    other = level(top, parts[1])
                                    if other is not None and other > mine:
                                        uses.append(f"{rel} includes {match.group(1)}")
                    elif name == "CMakeLists.txt" and not in_tests(rel):
                        with open(path, encoding="utf-8") as lists:
                            text = re.sub(r"#[^\n]*", "", lists.read())
                        for match in LINK.finditer(text):
                            words = match.group(1).split()
                            if not words or target_folder(top, words[0]) != folder:
                                continue
                            for word in words[1:]:
                                other_folder = target_folder(top, word)
                                if other_folder and level(top, other_folder) > mine:
                                    uses.append(f"{rel} links {words[0]} to {word}")
    return uses


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    known_path = os.path.join(root, "scripts", "layers-known.txt")
    known = set()
    with open(known_path, encoding="utf-8") as listed:
        for line in listed:
            line = line.strip()
            if line and not line.startswith("#"):
                known.add(line)
    uses = upward_uses(root)
    new = [use for use in uses if use not in known]
    for use in sorted(set(new)):
        print(f"{use}: a folder above its own (declare an interface below and install it from above)")
    for use in sorted(known - set(uses)):
        print(f"gone, delete its line from scripts/layers-known.txt: {use}")
    return 1 if new else 0


if __name__ == "__main__":
    sys.exit(main())
