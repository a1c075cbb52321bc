#!/usr/bin/env python3
"""Checks that every source and test file compiles on its own, as a build without the unity build
compiles it: parse-alone.py [--unity-build DIR] <build dir> [jobs [path part...]] (with path
parts, only the files whose path contains one of them). scripts/compile-alone configures the folder
and runs it.

With --unity-build, the files that unity build compiled on their own (those kept apart from the
batches, or with flags of their own), with the flags they have here, are not parsed again: that
build has shown they compile alone. Every file that sits in a batch is parsed, the first of a
batch too (a template there may find a function a later file declares).

The build folder must be configured without the unity build: its compile_commands.json then lists
each file with its own flags. Each file is only parsed (-fsyntax-only): a name a file uses but does
not include shows up there, at a fraction of a compile's cost, and nothing else is written. No file
includes what moc makes, so nothing else needs building.

Most of a file's parse is the headers it starts with (the program's own, which bring Qt's widget
headers), and most files start with a header many others start with too: a test folder's fixture,
a window's own header, the controls. Such a header is precompiled once, behind the target's own
precompiled header, and each file that starts with it parses the rest of itself only. That changes
nothing a file sees: a file compiled on its own would read that header first anyway, and its own
#include of it is then skipped (#pragma once, which every header has). Only a header a file starts
with (nothing but comments before its #include, or the first header of such a header, and so on)
is taken: the names of anything else the file includes, or of its unity neighbours, stay out.
"""
import json
import os
import re
import shlex
import functools
import subprocess
import sys
import time
from collections import Counter, defaultdict
from concurrent.futures import ThreadPoolExecutor

argv = sys.argv[1:]
unity_build = None
if argv[:1] == ["--unity-build"]:
    unity_build = os.path.abspath(argv[1])
    argv = argv[2:]
build = os.path.abspath(argv[0] if argv else "build-alone")
jobs = int(argv[1]) if len(argv) > 1 else os.cpu_count()
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# A header started with by fewer files is not worth its own precompiled header: making one costs
# about two parses of it.
SHARED_BY = int(os.environ.get("QV_ALONE_SHARED_BY", "3"))
started = time.monotonic()

with open(os.path.join(build, "compile_commands.json")) as f:
    entries = json.load(f)


def ours(path):
    # The tree's own files; not what moc or cmake generated in the build folder.
    return path.startswith(root + "/") and not path.startswith(build + "/")


def arguments(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def command(entry):
    args = arguments(entry)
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


def precompile(entry):
    return subprocess.run(arguments(entry), cwd=entry["directory"], capture_output=True, text=True)


# The targets' precompiled headers (cmake_pch.hxx.cxx makes cmake_pch.hxx.gch), made as the
# build makes them.
pch = [e for e in entries if e["file"].endswith("cmake_pch.hxx.cxx")]
with ThreadPoolExecutor(max_workers=jobs) as pool:
    for r in pool.map(precompile, pch):
        if r.returncode != 0:
            sys.stdout.write(r.stderr)
            sys.exit("a precompiled header does not build")


parts = argv[2:]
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



def is_clang(args):
    return "clang" in os.path.basename(args[0])


def pch_args(args):
    """Where the target's precompiled header sits in a command: (first index, count) of its
    arguments, gcc's `-include H` (H.gch beside it) or clang's
    `-Xclang -include-pch -Xclang H.pch -Xclang -include -Xclang H`."""
    for i in range(len(args) - 7):
        if args[i:i + 2] == ["-Xclang", "-include-pch"] and args[i + 4:i + 6] == ["-Xclang", "-include"]:
            return i, 8
    for i, a in enumerate(args[:-1]):
        if a == "-include" and args[i + 1].endswith("cmake_pch.hxx"):
            return i, 2
    return None


def same_flags(args, folder):
    """What decides whether a file compiles: its defines, search paths, language standard and
    target's precompiled header, with the build folder's own paths written as one name, so two
    folders (and the two compilers) compare. The tree's paths are left out: a unity build gives
    them to every test file, a build without it only to the files that use them."""
    out = []
    where = pch_args(args)
    if where:
        out.append("pch=" + args[where[0] + where[1] - 1].replace(folder, "<build>"))
    i = 0
    while i < len(args):
        a = args[i]
        if where and i == where[0]:
            i += where[1]
            continue
        if a in ("-I", "-isystem", "-iquote", "-include") and i + 1 < len(args):
            out.append(a + args[i + 1].replace(folder, "<build>"))
            i += 2
            continue
        if a.startswith(("-D", "-I", "-std=", "-isystem", "-iquote")) and \
                not a.startswith(("-DQV_SOURCE_DIR=", "-DQV_BINARY_DIR=")):
            out.append(a.replace(folder, "<build>"))
        i += 1
    return tuple(out)


compiled_alone = 0
if unity_build:
    with open(os.path.join(unity_build, "compile_commands.json")) as f:
        there = {}
        for e in json.load(f):
            there[os.path.abspath(os.path.join(e["directory"], e["file"]))] = same_flags(command(e), unity_build)
    kept = []
    for e in unique:
        file = os.path.abspath(os.path.join(e["directory"], e["file"]))
        if there.get(file) == same_flags(command(e), build):
            compiled_alone += 1
        else:
            kept.append(e)
    unique = kept


# ------------------------------------------------------------------ the headers files start with

COMMENTS = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
INCLUDE = re.compile(r'#\s*include\s*(["<])([^">]+)[">]\s*$')


@functools.lru_cache(maxsize=None)
def all_includes(path):
    """Every quoted #include line of a file, wherever it stands."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = COMMENTS.sub("", f.read())
    except OSError:
        return ()
    return tuple(m.group(2) for m in re.finditer(r'^\s*#\s*include\s*(")([^"]+)"', text, re.M))


@functools.lru_cache(maxsize=None)
def closure(path, dirs):
    """The tree's headers a header brings in, itself included (for weighing a start)."""
    seen = {path}
    todo = [path]
    while todo:
        h = todo.pop()
        for name in all_includes(h):
            full = resolve(name, True, h, dirs)
            if full is not None and ours(full) and full not in seen:
                seen.add(full)
                todo.append(full)
    return frozenset(seen)


@functools.lru_cache(maxsize=None)
def leading_includes(path):
    """The #include lines a file starts with (after comments, blank lines and #pragma once), as
    (quoted, name) pairs, up to the first line that is anything else."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = COMMENTS.sub(lambda m: "\n" * m.group(0).count("\n"), f.read())
    except OSError:
        return []
    out = []
    for line in text.splitlines():
        s = line.strip()
        if not s or re.fullmatch(r"#\s*pragma\s+once", s):
            continue
        m = INCLUDE.fullmatch(s)
        if not m:
            break
        out.append((m.group(1) == '"', m.group(2)))
    return tuple(out)


def search_dirs(args):
    # moc's output folders (*_autogen/include) left out: no file includes what moc makes, and
    # leaving them out lets the test programs share starts.
    quote, angle = [], []
    i = 0
    while i < len(args):
        a = args[i]
        for flag, into in (("-iquote", quote), ("-I", angle), ("-isystem", angle)):
            if a == flag and i + 1 < len(args):
                if not args[i + 1].endswith("_autogen/include"):
                    into.append(args[i + 1])
                i += 1
                break
            if a.startswith(flag) and len(a) > len(flag):
                if not a.endswith("_autogen/include"):
                    into.append(a[len(flag):])
                break
        i += 1
    return tuple(quote), tuple(angle)


@functools.lru_cache(maxsize=None)
def resolve(name, quoted, includer, dirs):
    quote, angle = dirs
    where = ([os.path.dirname(includer)] + list(quote) if quoted else []) + list(angle)
    for d in where:
        p = os.path.normpath(os.path.join(d, name))
        if os.path.isfile(p):
            return p
    return None


@functools.lru_cache(maxsize=None)
def starts(path, dirs, depth=0):
    """The header sequences a file's text starts with, longest first: each a tuple of #include
    lines naming the headers by their full paths (the tree's headers) or as written (others).
    A prefix of the file's leading #include lines, or one of the sequences its first header (one
    of the tree's, it starting with nothing but its #includes) starts with."""
    lead = leading_includes(path)
    seqs = []
    names = []
    for quoted, name in lead:
        full = resolve(name, quoted, path, dirs)
        if quoted and full is None:
            break  # a header made in the build folder, or one that is not there: stop here
        if full is not None and ours(full):
            names.append(f'#include "{full}"')
        else:
            names.append(f"#include <{name}>" if not quoted else f'#include "{full}"')
        seqs.append(tuple(names))
    seqs.reverse()
    if lead and depth < 8:
        quoted, name = lead[0]
        first = resolve(name, quoted, path, dirs)
        if first is not None and ours(first):
            seqs += starts(first, dirs, depth + 1)
    return tuple(seqs)


def weight(seq, dirs):
    # What a start saves each file: the tree's headers it brings in (they bring Qt's with them).
    tree = set()
    for line in seq:
        if line.startswith('#include "'):
            tree |= closure(line.split('"')[1], dirs)
    return len(tree)


def flags_key(args, file):
    # The flags a file is parsed with: the file itself, its target's precompiled header and moc's
    # output folder left out.
    out = []
    skip = 0
    where = pch_args(args)
    for i, a in enumerate(args[:-1]):
        if skip:
            skip -= 1
            continue
        if where and i == where[0]:
            skip = where[1] - 1
            continue
        if a == "-include":
            skip = 1
            continue
        if os.path.abspath(a) == file or a.endswith("_autogen/include"):
            continue
        if a == "-I" and args[i + 1].endswith("_autogen/include"):
            skip = True
            continue
        out.append(a)
    return tuple(out)


def target_pch(args):
    where = pch_args(args)
    return args[where[0] + where[1] - 1] if where else None


plans = []  # (entry, args, file, key, candidate sequences)
for e in unique:
    file = os.path.abspath(os.path.join(e["directory"], e["file"]))
    args = command(e)
    dirs = search_dirs(args)
    key = (e["directory"], target_pch(args), flags_key(args, file), dirs)
    # Only starts that bring in some of the tree's headers: the standard headers parse quickly.
    plans.append((e, args, file, key, tuple(s for s in starts(file, dirs) if weight(s, dirs) > 0)))

# Shared starts, the most shared first: a file takes the first one it starts with, so files that
# start alike share one precompiled header (the most specific one they all start with would make
# one per pair). A start fewer than SHARED_BY files share is not made: the files parse as they are.
count = Counter((key, s) for _, _, _, key, seqs in plans for s in set(seqs))
groups = defaultdict(list)
alone = []
left = list(plans)
while left:
    best = max(((key, s) for _, _, _, key, seqs in left for s in seqs),
               key=lambda ks: (count[ks] * weight(ks[1], ks[0][3]), len(ks[1])), default=None)
    if best is None or count[best] < SHARED_BY:
        break
    rest = []
    for p in left:
        if p[3] == best[0] and best[1] in p[4]:
            groups[best].append((p[0], p[1]))
        else:
            rest.append(p)
    left = rest
    count = Counter((key, s) for _, _, _, key, seqs in left for s in set(seqs))
alone += [(p[0], p[1]) for p in left]

if os.environ.get("QV_ALONE_PLAN"):
    # The plan only: which shared starts would be made, for how many files each.
    for (key, seq), members in sorted(groups.items(), key=lambda g: -len(g[1])):
        print(len(members), key[1] and os.path.basename(os.path.dirname(key[1])), " + ".join(
            os.path.relpath(x.split('"')[1], root) if '"' in x else x for x in seq))
    print(f"{compiled_alone} compiled alone elsewhere, {len(alone)} parsed as they are")
    sys.exit(0)

pchdir = os.path.join(build, "parse-alone-pch")
os.makedirs(pchdir, exist_ok=True)


def make_group_pch(item):
    n, ((directory, tpch, flags, dirs), seq) = item
    header = os.path.join(pchdir, f"start{n}.hxx")
    lines = [f'#include "{tpch}"'] if tpch else []
    if is_clang(flags):
        # A header of its own, not chained behind the target's (clang then loses the standard
        # library's macros). Clang reads it lazily: a file pays only for what it uses.
        args = list(flags) + ["-fpch-instantiate-templates", "-Xclang", "-emit-pch",
                              "-x", "c++-header", header, "-o", header + ".pch"]
    else:
        args = list(flags) + ["-x", "c++-header", header, "-o", header + ".gch"]
    lines += list(seq)
    with open(header, "w") as f:
        f.write("\n".join(lines) + "\n")
    r = subprocess.run(args, cwd=directory, capture_output=True, text=True)
    return header, r


def with_pch(args, header):
    out = list(args)
    where = pch_args(out)
    if is_clang(out):
        new = ["-Xclang", "-include-pch", "-Xclang", header + ".pch", "-Xclang", "-include", "-Xclang", header]
    else:
        new = ["-include", header]
    if where:
        return out[:where[0]] + new + out[where[0] + where[1]:]
    return [out[0]] + new + out[1:]


PCH_FAULT = re.compile(r"precompiled header|PCH file|\\.pch'")


# QV_ALONE_TIMES=FILE: each file's parse time and whether it had a shared start, one line each.
times = open(os.environ["QV_ALONE_TIMES"], "w") if os.environ.get("QV_ALONE_TIMES") else None


def check(item):
    e, args, plain = item
    t0 = time.monotonic()
    r = subprocess.run(args, cwd=e["directory"], capture_output=True, text=True)
    if r.returncode != 0 and args is not plain and PCH_FAULT.search(r.stderr):
        # A shared start clang would not take for this file: parsed behind its target's own.
        r = subprocess.run(plain, cwd=e["directory"], capture_output=True, text=True)
        return e["file"], r.returncode, r.stderr + "\nnot used because: shared start refused\n"
    if times:
        times.write(f"{time.monotonic() - t0:.2f} {'shared' if args is not plain else 'plain'} "
                    f"{os.path.relpath(e['file'], root)}\n")
    return e["file"], r.returncode, r.stderr


work = []
failed = []
unused = []  # a precompiled header the compiler would not take (still correct, only slower)
with ThreadPoolExecutor(max_workers=jobs) as pool:
    made_at = time.monotonic()
    made = list(pool.map(make_group_pch, enumerate(groups)))
    if times:
        times.write(f"{time.monotonic() - made_at:.2f} starts {len(groups)} shared starts made\n")
    for ((gkey, members), (header, r)) in zip(groups.items(), made):
        if r.returncode != 0:
            # The shared start itself does not build: the files are parsed as they stand, where
            # the fault shows against the first file that has it.
            work += [(e, args, args) for e, args in members]
        else:
            work += [(e, with_pch(args, header), args) for e, args in members]
    work += [(e, args, args) for e, args in alone]
    for file, rc, err in pool.map(check, work):
        if rc != 0:
            failed.append(file)
            sys.stdout.write(err)
        elif "not used because" in err:
            unused.append(file)
shared = sum(len(m) for m in groups.values())
if unity_build:
    print(f"{compiled_alone} files compiled on their own in {os.path.relpath(unity_build, root)}/")
print(f"{len(work)} files parsed on their own ({shared} of them after one of {len(groups)} shared"
      f" starts made once) in {time.monotonic() - started:.0f} s; {len(failed)} do not compile alone")
for file in failed:
    print("  " + os.path.relpath(file, root))
if unused:
    print(f"{len(unused)} files parsed their headers anew: the precompiled header did not suit them")
sys.exit(1 if failed else 0)
