#!/usr/bin/env python3
"""Checks that every source and test file compiles on its own, as a build without the unity build
compiles it: parse-alone.py <build dir> [jobs [path part...]] (with path parts, only the files
whose path contains one of them). scripts/compile-alone configures the folder and runs it.

The build folder must be configured without the unity build: its compile_commands.json then lists
each file with its own flags. The precompiled headers the build uses are made first (as the build
makes them, through the compiler cache); then each file is only parsed (-fsyntax-only): a name a
file uses but does not include shows up there, at a fraction of a compile's cost, and nothing else
is written. No file includes what moc makes, so nothing else needs building.
"""
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-alone")
jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count()
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)


def ours(path):
    # The tree's own files; not what moc or cmake generated in the build folder.
    return path.startswith(root + "/") and not path.startswith(build + "/")


def command(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    # No compiler cache (it does not keep syntax-only runs), no output or dependency files.
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-MD", "-MMD", "-c"):
            continue
        out.append(a)
    return out + ["-fsyntax-only"]


def check(entry):
    r = subprocess.run(command(entry), cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], r.returncode, r.stderr


def precompile(entry):
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    return subprocess.run(args, cwd=entry["directory"], capture_output=True, text=True)


# The precompiled headers (cmake_pch.hxx.cxx makes cmake_pch.hxx.gch): parsed once here instead
# of once per file.
pch = [e for e in entries if e["file"].endswith("cmake_pch.hxx.cxx")]
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for r in pool.map(precompile, pch):
        if r.returncode != 0:
            sys.stdout.write(r.stderr)
            sys.exit("a precompiled header does not build")


parts = sys.argv[3:]
todo = [e for e in entries if ours(os.path.abspath(os.path.join(e["directory"], e["file"])))
        and (not parts or any(p in e["file"] for p in parts))]
# One entry per file (a file built into two targets, e.g. the device layer, is checked once per
# set of flags it is built with: both count).
seen = set()
unique = []
for e in todo:
    key = (e["file"], " ".join(command(e)[1:]))
    if key not in seen:
        seen.add(key)
        unique.append(e)

failed = []
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for file, rc, err in pool.map(check, unique):
        if rc != 0:
            failed.append(file)
            sys.stdout.write(err)
print(f"{len(unique)} files parsed on their own; {len(failed)} do not compile alone")
for file in failed:
    print("  " + os.path.relpath(file, root))
sys.exit(1 if failed else 0)
