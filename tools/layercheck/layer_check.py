#!/usr/bin/env python3
"""Reads the #include lines under src/ and fails on one against the folder
order: the simulation never includes the screens or the engine; the records
include only the shared helpers, each other, the view seam and the base
platform layer; each screen folder includes only the folders below it; the
engine holds no game records; the platform layers include only each other.
The screens also never name the session's writable state or run a command
themselves: they queue it.

    tools/layercheck/layer_check.py [SOURCE_ROOT]

Prints each offending include as file:line and exits 1 when there is one.
"""
import os
import re
import sys

# The screens, top to bottom; folders on one line share a level and do not
# include each other.
SCREEN_LEVELS = [
    ("app",),
    # The program opens the developer's window; the window never reaches up.
    ("debug",),
    ("gamescreen",),
    ("sidemenus", "buildings"),
    ("creatures",),
    ("townview",),
    ("parchments",),
    ("ui",),
    ("2DLib",),
]
SIMULATION = {"common", "world", "ships", "battles", "sim", "rules", "session"}

# What each folder may include besides itself.
ALLOWED = {}
below = set(SIMULATION) | {"platform"}
for level in reversed(SCREEN_LEVELS):
    for folder in level:
        ALLOWED[folder] = set(below)
    below |= set(level)
ALLOWED["2DLib"] = {"common", "platform"}
for folder in SIMULATION:
    ALLOWED[folder] = set(SIMULATION) | {"platform"}
ALLOWED["platform"] = set()

# The records: a record's fields, its save block and its own arithmetic.
# They include only src/common, each other, the view seam through which the
# simulation tells the screens what happened, and the base platform layer
# (files, INI profiles) the tables they load are read through. Whatever
# crosses records lives in src/rules and is handed the records it works on.
RECORDS = {"world", "ships", "battles"}
RECORD_INCLUDES = {"common"} | RECORDS
RECORD_SEAM = {"sim/GameView.h"}
RECORD_PLATFORM = "platform/base/"

# Includes still allowed against the order, as "file: include" with the
# reason beside each. Keep it empty.
EXCEPTIONS = {}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# What a screen never names: it reads the game through the session's const
# state and changes it by queuing a command or through the session's named
# calls for what stays on this machine.
SCREEN_FORBIDDEN = re.compile(r"\b(MutableState|ExecuteCommand)\b")
SCREEN_FOLDERS = {folder for level in SCREEN_LEVELS for folder in level}


def record_may_include(included, target):
    if target not in ALLOWED:
        return True  # not one of ours (a library header)
    return (target in RECORD_INCLUDES or included in RECORD_SEAM
            or included.startswith(RECORD_PLATFORM))


def check(root):
    src = os.path.join(root, "src")
    faults = []
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src)
            top = rel.split(os.sep)[0]
            if top not in ALLOWED:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    code = line.split("//", 1)[0]
                    if top in SCREEN_FOLDERS and (word := SCREEN_FORBIDDEN.search(code)):
                        faults.append(f"src/{rel}:{number}: a screen may not call {word.group(1)}")
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    included = m.group(1)
                    target = included.split("/")[0] if "/" in included else top
                    if top in RECORDS and not record_may_include(included, target):
                        if not EXCEPTIONS.get(f"{rel}: {included}"):
                            faults.append(f"src/{rel}:{number}: a record in {top} may not include {included}")
                        continue
                    if target == top or target in ALLOWED[top]:
                        continue
                    if target not in ALLOWED:
                        continue  # not one of ours (a library header)
                    if EXCEPTIONS.get(f"{rel}: {included}"):
                        continue
                    faults.append(f"src/{rel}:{number}: {top} may not include {included}")
    return faults


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    faults = check(root)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check: {len(faults)} line(s) against the folder order", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
