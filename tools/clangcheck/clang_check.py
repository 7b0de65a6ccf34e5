#!/usr/bin/env python3
"""Compiles the game's sources with clang's front end only, as the fuzz build
would see them, and fails on anything clang refuses, warns about or crashes
on.

The fuzz targets are built with clang, the test build with GCC: code that
GCC takes and clang does not (a lambda capturing a structured binding, a
warning only clang gives, a constant clang's evaluator crashes on) used to
break the fuzz build unseen. Building the fuzz targets in CI would cost a
second whole build; parsing with -fsyntax-only runs clang's checks and its
constant evaluator, where those breaks were, at a fraction of that.

Reads the test build's compile_commands.json and checks the batches of the
game's libraries there (the unity batches the test build already made),
then every source of fuzz/ on its own.

    tools/clangcheck/clang_check.py BUILD_DIR [jobs]
"""

import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CLANG = os.environ.get("CLANG_CHECK_CXX", "clang++")

# Flags of the GCC build that clang does not take or that only concern
# code generation.
DROPPED_PREFIXES = ("-fsanitize", "-fno-sanitize-recover", "-O", "-g", "-Wno-subobject-linkage", "-o", "-c")
KEPT_WITH_VALUE = ("-I", "-isystem", "-D", "-include")


def front_end_flags(command):
    """The include paths, defines and warning flags of a GCC command."""
    words = shlex.split(command)[1:]
    flags = []
    skip = False
    for i, w in enumerate(words):
        if skip:
            skip = False
            continue
        if w in ("-o", "-c", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if w in KEPT_WITH_VALUE:
            flags += [w, words[i + 1]]
            skip = True
            continue
        if w.startswith(DROPPED_PREFIXES) or w in ("-MD", "-MMD"):
            continue
        if w.startswith("-"):
            flags.append(w)
    return flags


# What the fuzz build adds to every compile (CMakeLists.txt) that matters to
# the front end: clang 14 crashes while it writes the call stack of a failed
# constant evaluation through a `_cp` literal unless one frame is written.
FUZZ_FLAGS = ["-fconstexpr-backtrace-limit=1"]


def run(job):
    source, flags = job
    cmd = [CLANG, "-fsyntax-only", *FUZZ_FLAGS, *flags, source]
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return source, result.returncode, result.stdout


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = Path(sys.argv[1]).resolve()
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    entries = json.loads((build / "compile_commands.json").read_text())

    checks = []
    library_flags = None
    for e in entries:
        source = e["file"]
        # The game's libraries and the data generator, as the fuzz build
        # compiles them: the test build's batches, or single files where a
        # target is compiled file by file. Not the tests or benchmarks.
        where = Path(source).relative_to(build) if source.startswith(str(build) + os.sep) else None
        if where is not None:
            if where.parts[0] not in ("src", "tools"):
                continue
        elif not source.startswith((str(ROOT / "src") + os.sep, str(ROOT / "tools") + os.sep)):
            continue
        flags = front_end_flags(e["command"])
        checks.append((source, flags))
        if library_flags is None or "velmora_ui.dir" in source:
            library_flags = flags
    if not checks:
        print(f"clang-check: no sources of src/ in {build}/compile_commands.json", file=sys.stderr)
        return 2

    # The fuzz sources see the test kit and the game, as their targets do.
    fuzz_flags = [f for f in library_flags if not f.startswith("-DRDXCORE")] + [
        "-I", str(ROOT / "tests"), "-I", str(ROOT / "fuzz"),
        '-DVELMORA_FUZZ_DATA_DIR="."', '-DVELMORA_FUZZ_RDXCORE="librdxcore.so"']
    for source in sorted((ROOT / "fuzz").glob("*.cpp")):
        checks.append((str(source), fuzz_flags))

    failed = 0
    with ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, code, output in pool.map(run, checks):
            if code != 0:
                failed += 1
                print(f"clang-check: {source}:\n{output}", file=sys.stderr)
    print(f"clang-check: {len(checks)} translation units, {failed} refused")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
