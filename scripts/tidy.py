#!/usr/bin/env python3
"""Runs clang-tidy (the checks in .clang-tidy) over every C++ source under src/, tests/, bench/ and
fuzz/, in parallel, and fails on any finding or on a source that no build compiles.

    scripts/tidy.py [-j JOBS] [--build DIR]... [FILE...]

Each source is checked with its compile command from the first build folder (default build/test,
then build/fuzz) whose compile_commands.json has it. A source that passed is remembered in a cache
outside the clone (ARVELO_TIDY_CACHE, default ~/.cache/arvelo-tidy), under a key made of the
clang-tidy version, .clang-tidy, the compile command and the content of the source and of every file
it included when it was last built (from ninja's dependency log): a later run checks again only
what changed. A source whose dependencies ninja does not know (not built yet) is always checked.

Sources with the same compile flags are checked in batches (--batch, default 8): one clang-tidy run
over a file that includes each of them, so that the Qt and GoogleTest headers they share are read
and matched once for the batch instead of once per source. A batch that fails for any reason (a
finding, or two sources that define one name and cannot share a translation unit) is split: the
sources its errors name are checked alone, the rest once more as a batch (alone too if that fails);
a finding is only ever reported from a run of its source alone. Including a .cpp is the one thing a batch cannot check (it does it
itself); that check is made on the text of every source instead.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import pathlib
import re
import shlex
import subprocess
import sys

TIDY = os.environ.get("CLANG_TIDY", "clang-tidy-14")
FOLDERS = ("src", "tests", "bench", "fuzz")


def ninja_deps(build):
    """Maps each object file (absolute) to the files it included, from ninja's dependency log."""
    deps = {}
    try:
        text = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], check=True, capture_output=True,
                              text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return deps
    current = None
    for line in text.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            target, _, state = line.partition(":")
            current = None if "(VALID)" not in state else deps.setdefault(
                os.path.normpath(os.path.join(build, target)), [])
        elif current is not None:
            current.append(os.path.normpath(os.path.join(build, line.strip())))
    return deps


# The check that a batch cannot run: its file includes sources by design.
SUSPICIOUS_INCLUDE = "bugprone-suspicious-include"
INCLUDES_A_SOURCE = re.compile(r'^\s*#\s*include\s*[<"][^">]*\.(c|cc|cpp|cxx|c\+\+)[">]', re.MULTILINE)


# Where clang-tidy reports an error (a finding made an error, or a compile error): its file.
ERROR_AT = re.compile(r"^(/[^:\n]+):\d+:\d+: error:", re.MULTILINE)


def including_a_source(source):
    """Whether a source includes a file with a source file's extension (what the check flags)."""
    return INCLUDES_A_SOURCE.search(pathlib.Path(source).read_text(errors="replace")) is not None


def batch_flags(arguments, source):
    """The compile flags of a command, without the compiler, the source, the output and the
    dependency file, so that sources compiled alike have equal flags."""
    kept = []
    skip = False
    for i, argument in enumerate(arguments[1:], start=1):
        if skip:
            skip = False
        elif argument in ("-o", "-MT", "-MF", "-MQ"):
            skip = True
        elif argument in ("-c", "-MD", "-MMD") or argument == source or i == len(arguments) - 1 and argument.endswith(
                (".c", ".cc", ".cpp", ".cxx")):
            continue
        else:
            kept.append(argument)
    return tuple(kept)


class Hasher:
    """The content hash of each file, each file read once."""

    def __init__(self, root):
        self.root = root
        self.known = {}

    def of(self, path):
        if path not in self.known:
            try:
                self.known[path] = hashlib.sha256(pathlib.Path(path).read_bytes()).hexdigest()
            except OSError:
                self.known[path] = "missing"
        return self.known[path]

    def relative(self, text):
        # Paths inside the clone count from its root, so that another clone or worktree of the same
        # sources finds the same keys.
        return text.replace(self.root, "<root>")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--build", action="append", help="build folder with compile_commands.json")
    parser.add_argument("--batch", type=int, default=8, help="sources per clang-tidy run (1: one each)")
    parser.add_argument("files", nargs="*", help="sources to check (default: every source)")
    args = parser.parse_args()

    root = str(pathlib.Path(__file__).resolve().parent.parent)
    builds = [pathlib.Path(b).resolve() for b in (args.build or ["build/test", "build/fuzz"])]
    cache = pathlib.Path(os.environ.get("ARVELO_TIDY_CACHE", pathlib.Path.home() / ".cache" / "arvelo-tidy"))
    cache.mkdir(parents=True, exist_ok=True)

    if args.files:
        sources = [os.path.abspath(f) for f in args.files]
    else:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard",
                                 "--", *[f"{d}/*.cpp" for d in FOLDERS]],
                                check=True, capture_output=True, text=True).stdout
        sources = sorted(os.path.join(root, f) for f in listed.split("\0") if f and os.path.exists(os.path.join(root, f)))

    # Each source's compile command and the build folder it comes from; and the flags it is compiled
    # with, by which sources are put together in batches.
    commands = {}
    flags = {}
    for build in builds:
        database = build / "compile_commands.json"
        if not database.exists():
            continue
        entries = json.loads(database.read_text())
        deps = ninja_deps(build)
        for entry in entries:
            source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
            if source in commands:
                continue
            arguments = entry.get("arguments") or shlex.split(entry["command"])
            command = " ".join(arguments)
            output = entry.get("output") or (arguments[arguments.index("-o") + 1] if "-o" in arguments else "")
            output = os.path.normpath(os.path.join(entry["directory"], output))
            commands[source] = (build, command, deps.get(output))
            flags[source] = (entry["directory"], batch_flags(arguments, entry["file"]))

    version = subprocess.run([TIDY, "--version"], check=True, capture_output=True, text=True).stdout
    hasher = Hasher(root)
    config = hasher.of(os.path.join(root, ".clang-tidy"))

    def key(source):
        build, command, included = commands[source]
        if included is None:
            return None
        digest = hashlib.sha256()
        for part in (version, config, hasher.relative(command), hasher.relative(source), hasher.of(source)):
            digest.update(part.encode())
            digest.update(b"\0")
        for path in sorted(set(included)):
            digest.update(hasher.relative(path).encode())
            digest.update(hasher.of(path).encode())
        return digest.hexdigest()

    unchecked = [s for s in sources if s not in commands]
    for source in unchecked:
        print(f"not compiled by any build ({', '.join(map(str, builds))}): {os.path.relpath(source, root)}")

    todo = []
    cached = 0
    for source in sources:
        if source not in commands:
            continue
        k = key(source)
        if k is not None and (cache / k).exists():
            cached += 1
            continue
        todo.append((source, k))
    print(f"clang-tidy: {len(sources)} sources, {cached} unchanged since they passed, {len(todo)} to check "
          f"({args.jobs} at a time)", flush=True)

    def check(item):
        source, k = item
        build = commands[source][0]
        run = subprocess.run([TIDY, "-p", str(build), "--quiet", source], capture_output=True, text=True)
        return source, k, run.returncode, run.stdout + run.stderr

    # Batches of sources with the same flags, each written as a file that includes its sources.
    groups = {}
    for item in todo:
        groups.setdefault(flags[item[0]], []).append(item)
    size = max(1, args.batch)
    batches = [members[i:i + size] for members in groups.values() for i in range(0, len(members), size)]
    split = []  # the batches (their numbers) that failed as a whole
    checked_alone = []  # the sources checked alone after their batch failed
    workdir = builds[0] / "tidy-batches"
    workdir.mkdir(parents=True, exist_ok=True)

    def check_batch(numbered, second_try=False):
        number, members = numbered
        if len(members) == 1:
            return [check(members[0])]
        directory, arguments = flags[members[0][0]]
        unit = workdir / f"batch-{number}{'b' if second_try else ''}.cpp"
        unit.write_text("".join(f'#include "{source}"\n' for source, _ in members))
        run = subprocess.run([TIDY, "--quiet", f"--config-file={os.path.join(root, '.clang-tidy')}",
                              f"--checks=-{SUSPICIOUS_INCLUDE}", str(unit), "--", *arguments],
                             cwd=directory, capture_output=True, text=True)
        if run.returncode == 0:
            return [(source, k, 0, "") for source, k in members]
        split.append(number)
        # The sources the errors name (a finding, or a name two of them define) are checked alone;
        # the others once more as a batch, and alone if that fails too.
        named = {os.path.normpath(m.group(1)) for m in ERROR_AT.finditer(run.stdout + run.stderr)}
        alone = [member for member in members if member[0] in named]
        rest = [member for member in members if member[0] not in named]
        if second_try or not alone or not rest:
            alone, rest = members, []
        checked_alone.extend(alone)
        return [check(member) for member in alone] + (check_batch((number, rest), second_try=True) if rest else [])

    failed = []
    for source in sources:
        if source in commands and including_a_source(source):
            failed.append(source)
            print(f"{os.path.relpath(source, root)}: includes a source file [{SUSPICIOUS_INCLUDE}]")
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for results in pool.map(check_batch, enumerate(batches)):
            for source, k, status, output in results:
                # clang-tidy prints "N warnings generated." for warnings it filtered out; a finding
                # that counts fails it (WarningsAsErrors) with its text.
                if status != 0:
                    failed.append(source)
                    sys.stdout.write(output)
                    sys.stdout.flush()
                elif k is not None:
                    (cache / k).touch()
    print(f"clang-tidy: {len(batches)} batches, {len(split)} failed as a whole and were split; "
          f"{len(checked_alone)} sources checked alone after that")
    if failed or unchecked:
        print(f"clang-tidy: {len(failed)} sources with findings, {len(unchecked)} not compiled by any build")
        return 1
    print("clang-tidy: no findings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
