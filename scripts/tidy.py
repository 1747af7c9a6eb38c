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

Sources with the same compile flags are checked in batches (--batch, default 16): one clang-tidy run
over a file that includes each of them, so that the Qt and GoogleTest headers they share are read
and matched once for the batch instead of once per source (that is most of a run: a batch of
sixteen window tests takes about twice as long as one of them alone). The include folder of the
moc output that CMake gives each Qt target does not count as a flag that differs (no source
includes moc output; a batch has the folders of all its sources). Sources that would clash in one
translation unit go into different batches, as far as their text and that of the project headers
they include shows it (likely_clashes): a name defined twice or made ambiguous, or a variable that
a later source's local would hide (-Wshadow). A batch that still fails for any reason (a finding,
or a clash the text did not show) is split in two, the sources its errors name and the others (in
halves when its errors name all of them or none), and each part is checked again the same way,
down to sources alone; a finding is only ever reported from a run of its source alone. The largest
batches start first. Including a .cpp is the one thing a batch cannot check (it does it itself);
that check is made on the text of every source instead.
"""
import argparse
import concurrent.futures
import hashlib
import itertools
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


# The include folder of a Qt target's moc output (CMake's AUTOMOC), one for every target.
MOC_INCLUDE = re.compile(r"^-I.*_autogen/include$")


def without_moc_include(arguments):
    """The flags that decide which sources share a batch, and the moc include folders apart."""
    return tuple(a for a in arguments if not MOC_INCLUDE.match(a)), [a for a in arguments if MOC_INCLUDE.match(a)]


# What a source defines at namespace scope, read on its text and on that of the project headers it
# includes, laid out as clang-format lays them out (declarations of a namespace and the braces that
# close them start in the first column).
NAMESPACE = re.compile(r"^namespace\b\s*([\w:]*)\s*(?:\{.*)?$")
USING_NAMESPACE = re.compile(r"^using\s+namespace\s+([\w:]+)\s*;")
TYPE_DEFINITION = re.compile(r"^(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(\w+)\b(?!\s*::)")
ALIAS = re.compile(r"^(?:using|namespace)\s+(\w+)\s*=\s*(.*?);\s*$")
DEFINE = re.compile(r"^#\s*define\s+(\w+)")
GTEST_TEST = re.compile(r"^(?:TEST|TEST_F|TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
MAIN = re.compile(r"^(?:int\s+main\s*\(|\w*_MAIN\b)")
MACRO_CALL = re.compile(r"^(?:[A-Z][A-Z0-9_]*|static_assert)\s*\(")
TEMPLATE_ARGUMENTS = re.compile(r"<[^<>;]*>")
DECLARATOR_END = re.compile(r"[=({\[;]")
LAST_NAME = re.compile(r"(?<![\w:~.>])([A-Za-z_]\w*)\s*$")
VALUE_FIRST = re.compile(r"\s*[-\d'\"{]")
# A name declared after a type (a local, a parameter, a member, a function): "int x =",
# "const T& x,", "T x)", "T x(1)".
DECLARED = re.compile(r"([\w>*&]+)[ \t]+([A-Za-z_]\w*)[ \t]*(?=[=,;)({\[]|:(?!:))")
# A name that starts an indented line and is set or listed there ("    name = 1," or "    name,"):
# an enumerator (an assignment is taken too); and an alias declared inside a class or a function.
ENUMERATOR = re.compile(r"^[ \t]+([A-Za-z_]\w*)[ \t]*(?:=[^=]|,[ \t]*$|$)", re.MULTILINE)
BRACE = re.compile(r"[{}]")
ENUMERATION = object()  # the scope of an unscoped enumeration's body
UNSCOPED_ENUM = re.compile(r"^enum\b(?!\s+(?:class|struct)\b)")
ONE_LINE_ENUM = re.compile(r"\benum\b[^{;]*\{([^}]*)\}")
INNER_ALIAS = re.compile(r"^[ \t]+using[ \t]+([A-Za-z_]\w*)[ \t]*=", re.MULTILINE)
NOT_A_TYPE = {"return", "case", "else", "throw", "new", "delete", "goto", "co_return", "co_yield", "sizeof",
              "and", "or", "not", "public", "private", "protected", "using", "namespace", "class", "struct",
              "enum", "union", "typename", "template", "operator"}
KEYWORDS = {"alignas", "auto", "bool", "char", "const", "constexpr", "decltype", "default", "delete", "double",
            "float", "inline", "int", "long", "noexcept", "operator", "override", "return", "short", "signed",
            "sizeof", "static", "unsigned", "void", "volatile"}
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
LITERAL_OR_COMMENT = re.compile(r'"(?:\\.|[^"\\])*"|\'(?:\\.|[^\'\\])*\'|//.*$', re.MULTILINE)


def declared_name(code):
    """What one line at namespace scope defines: (name, alias text or None, whether a variable or an
    alias), ("", namespace, False) for a using-directive, or None."""
    for pattern in (DEFINE, GTEST_TEST, MAIN, USING_NAMESPACE, ALIAS, TYPE_DEFINITION, MACRO_CALL):
        found = pattern.match(code)
        if found is None:
            continue
        if pattern is GTEST_TEST:
            return f"{found.group(1)}_{found.group(2)}_Test", None, False
        if pattern is MAIN:
            return "main", None, False
        if pattern is USING_NAMESPACE:
            return "", found.group(1), False
        if pattern is ALIAS:
            return found.group(1), found.group(2), True
        if pattern is TYPE_DEFINITION:
            # A declaration alone (class X;) defines nothing.
            return (found.group(1), None, False) if not code.endswith(";") or "{" in code else None
        if pattern is MACRO_CALL:
            # What a macro defines is not known; the same call twice defines it twice.
            return (code, None, False) if not code.startswith("static_assert") else None
        return found.group(1), None, False
    if code.startswith(("friend ", "typedef ", "template ", "using ")):
        return None
    # A variable or a function, declared or defined: the name before the first '=', '(', '{', '['
    # or ';' outside template arguments; none for a member defined outside its class (a qualified
    # name). A function declared in a header and defined in a source is in both, but that pair is
    # already in the source alone, which is no clash (likely_clashes). A variable initialised in
    # parentheses has a value first in them.
    declarator = code
    while TEMPLATE_ARGUMENTS.search(declarator):
        declarator = TEMPLATE_ARGUMENTS.sub(" ", declarator)
    end = DECLARATOR_END.search(declarator)
    named = end and LAST_NAME.search(declarator[:end.start()])
    if not named or named.group(1) in KEYWORDS:
        return None
    variable = end.group() != "(" or bool(VALUE_FIRST.match(declarator[end.end():]))
    return named.group(1), None, variable


class File:
    """What one file defines at namespace scope, each name with its namespace ("a::b::name"; an
    anonymous namespace adds nothing) and, for an alias, its text and whether it is in an anonymous
    namespace (the same alias twice in one namespace is no clash); the variables and aliases among
    them, which a local of their name hides; the namespaces it uses (using namespace); the names it
    may declare inside a function, a class or an enumeration; and the project headers it includes."""

    def __init__(self, text):
        self.names, self.hideable, self.used = {}, set(), set()
        code = LITERAL_OR_COMMENT.sub(" ", text)
        self.declared = {name for before, name in DECLARED.findall(code) if before not in NOT_A_TYPE}
        self.declared |= set(ENUMERATOR.findall(code)) | set(INNER_ALIAS.findall(code))
        for body in ONE_LINE_ENUM.findall(code):
            self.declared |= {item.split("=")[0].strip() for item in body.split(",")} - {""}
        self.headers = QUOTED_INCLUDE.findall(text)
        scopes = []  # a namespace's name ("" when anonymous), ENUMERATION, or None for any other block
        pending = None  # the namespace, or ENUMERATION, whose brace comes next
        for line in text.splitlines():
            code = LITERAL_OR_COMMENT.sub("", line).rstrip()
            at_namespace_scope = all(isinstance(scope, str) for scope in scopes)
            prefix = "".join(f"{scope}::" for scope in scopes if isinstance(scope, str) and scope)
            if scopes and scopes[-1] is ENUMERATION and len(scopes) == 1 + sum(isinstance(x, str) for x in scopes):
                # An enumerator of a namespace's unscoped enumeration is a name of the namespace.
                for name in ENUMERATOR.findall(code):
                    self.names.setdefault(prefix + name, set()).add(None)
                    self.hideable.add(prefix + name)
            elif code and code[0] not in " \t" and at_namespace_scope:
                namespace = NAMESPACE.match(code)
                if namespace:
                    pending = namespace.group(1)
                elif UNSCOPED_ENUM.match(code):
                    pending = ENUMERATION
                    body = ONE_LINE_ENUM.search(code)
                    for name in (body.group(1).split(",") if body else []):
                        name = name.split("=")[0].strip()
                        if name:
                            self.names.setdefault(prefix + name, set()).add(None)
                            self.hideable.add(prefix + name)
                    found = declared_name(code)
                    if found and found[0]:
                        self.names.setdefault(prefix + found[0], set()).add(None)
                elif not code.startswith(("{", "}")):
                    found = declared_name(code)
                    if found and found[0]:
                        name, alias, hideable = found
                        if name != "main" and not code.startswith("#"):
                            name = prefix + name
                        if alias is not None:
                            alias = ("anonymous " if "" in scopes else "") + alias
                        self.names.setdefault(name, set()).add(alias)
                        if hideable:
                            self.hideable.add(name)
                    elif found:
                        self.used.add(found[1])
            for brace in BRACE.findall(code):
                if brace == "{":
                    scopes.append(pending)
                    pending = None
                elif scopes:
                    scopes.pop()


class Unit:
    """What a translation unit of one or more sources sees: the names defined at namespace scope,
    each with the places that define it (a file, or an alias's text); the variables and aliases
    among them with their files; the names each file may declare inside a function, a class or an
    enumeration; the namespaces in use; the namespaces its sources define something in; and its
    files."""

    def __init__(self):
        self.names, self.hideable, self.declared, self.used, self.files = {}, {}, {}, set(), set()
        self.clashes, self.inside = set(), set()

    def add(self, other):
        for mine, theirs in ((self.names, other.names), (self.hideable, other.hideable),
                             (self.declared, other.declared)):
            for name, places in theirs.items():
                mine.setdefault(name, set()).update(places)
        self.used |= other.used
        self.files |= other.files
        self.clashes |= other.clashes
        self.inside |= other.inside

    def in_namespace(self, namespace):
        """Whether the unit opens a namespace, or its sources define something in it (their code may
        be inside it)."""
        return namespace in self.used or namespace in self.inside


class Names:
    """What each source sees of the names defined in it and in the project headers it includes."""

    def __init__(self, root):
        self.root = root
        self.files = {}  # path -> File

    def file(self, path, folders):
        if path not in self.files:
            self.files[path] = found = File(pathlib.Path(path).read_text(errors="replace"))
            headers = []
            for name in found.headers:
                for folder in (os.path.dirname(path), *folders):
                    candidate = os.path.normpath(os.path.join(folder, name))
                    if candidate.startswith(self.root + os.sep) and os.path.isfile(candidate):
                        headers.append(candidate)
                        break
            found.headers = headers
        return self.files[path]

    def of(self, source, folders):
        unit, todo = Unit(), [source]
        while todo:
            path = todo.pop()
            if path in unit.files:
                continue
            unit.files.add(path)
            found = self.file(path, folders)
            for name, aliases in found.names.items():
                unit.names.setdefault(name, set()).update(path if alias is None else alias for alias in aliases)
            for name in found.hideable:
                unit.hideable.setdefault(name, set()).add(path)
            for name in found.declared:
                unit.declared.setdefault(name, set()).add(path)
            unit.used |= found.used
            if path == source:
                unit.inside = {name.rpartition("::")[0] for name in found.names if "::" in name}
            todo += found.headers
        unit.clashes = clashes(unit.names, unit.used)
        return unit


def clashes(names, used):
    """The names defined in more than one place, once the namespaces in use are opened."""
    seen = {}
    for name, places in names.items():
        seen.setdefault(name, set()).update(places)
        for namespace in used:
            if name.startswith(namespace + "::"):
                seen.setdefault(name[len(namespace) + 2:], set()).update(places)
    return {name for name, places in seen.items() if len(places) > 1}


def shadows(batch, source):
    """Whether a source put after a batch may declare, in a file that the batch does not include
    before it, a local of the name of a variable or an alias that the batch makes visible there and
    the source alone does not: the local would hide it, which -Wshadow makes an error."""
    for qualified, places in batch.hideable.items():
        namespace, _, name = qualified.rpartition("::")
        if namespace and not (batch.used & {namespace} or source.in_namespace(namespace)):
            continue
        if not source.declared.get(name, set()) - batch.files:
            continue
        if places <= source.files and (not namespace or source.in_namespace(namespace)):
            continue
        return True
    return False


def likely_clashes(batch, source):
    """Whether a source put after a batch would clash with it in one translation unit: a name that
    neither has twice on its own and the two together have twice, or a variable that it hides."""
    together = {name: set(places) for name, places in batch.names.items()}
    for name, places in source.names.items():
        together.setdefault(name, set()).update(places)
    if clashes(together, batch.used | source.used) - batch.clashes - source.clashes:
        return True
    return shadows(batch, source)


def pack(members, size, seen):
    """Sources of the same flags in batches of at most `size`, each source in the first batch it does
    not clash with."""
    batches = []  # [sources, Unit]
    for item in members:
        unit = seen(item[0])
        for batch in batches:
            if len(batch[0]) < size and not likely_clashes(batch[1], unit):
                batch[0].append(item)
                batch[1].add(unit)
                break
        else:
            together = Unit()
            together.add(unit)
            batches.append([[item], together])
    return [batch[0] for batch in batches]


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
    parser.add_argument("--batch", type=int, default=16, help="sources per clang-tidy run (1: one each)")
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
    moc_includes = {}
    include_folders = {}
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
            shared, moc = without_moc_include(batch_flags(arguments, entry["file"]))
            flags[source] = (entry["directory"], shared)
            moc_includes[source] = moc
            include_folders[source] = [a[2:] for a in arguments if a.startswith("-I") and len(a) > 2]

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
    names = Names(root)
    batches = [batch for members in groups.values()
               for batch in pack(members, size, lambda source: names.of(source, include_folders[source]))]
    # The largest first, so that the last to finish are short.
    batches.sort(key=len, reverse=True)
    split = []  # the batches that failed as a whole
    checked_alone = []  # the sources checked alone after their batch failed
    workdir = builds[0] / "tidy-batches"
    workdir.mkdir(parents=True, exist_ok=True)
    units = itertools.count()

    def check_batch(members, after_split=False):
        """The results of a batch that passed or of a source checked alone, or the parts of a batch
        that failed: the sources its errors name (a finding, or a clash) and the others, or its
        halves when its errors name all of them or none."""
        if len(members) == 1:
            if after_split:
                checked_alone.append(members[0])
            return [check(members[0])], []
        directory, arguments = flags[members[0][0]]
        moc = list(dict.fromkeys(folder for source, _ in members for folder in moc_includes[source]))
        unit = workdir / f"batch-{next(units)}.cpp"
        unit.write_text("".join(f'#include "{source}"\n' for source, _ in members))
        run = subprocess.run([TIDY, "--quiet", f"--config-file={os.path.join(root, '.clang-tidy')}",
                              f"--checks=-{SUSPICIOUS_INCLUDE}", str(unit), "--", *moc, *arguments],
                             cwd=directory, capture_output=True, text=True)
        if run.returncode == 0:
            return [(source, k, 0, "") for source, k in members], []
        output = run.stdout + run.stderr
        first = ERROR_AT.search(output)
        split.append(f"{len(members)} sources failed, first on: "
                     + (output[first.start():].partition("\n")[0] if first else "(no error names a file)"))
        named = {os.path.normpath(m.group(1)) for m in ERROR_AT.finditer(output)}
        parts = [[member for member in members if member[0] in named],
                 [member for member in members if member[0] not in named]]
        if not parts[0] or not parts[1]:
            parts = [members[:len(members) // 2], members[len(members) // 2:]]
        return [], parts

    failed = []
    for source in sources:
        if source in commands and including_a_source(source):
            failed.append(source)
            print(f"{os.path.relpath(source, root)}: includes a source file [{SUSPICIOUS_INCLUDE}]")
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        running = {pool.submit(check_batch, batch) for batch in batches}
        while running:
            done, running = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
            for future in done:
                results, parts = future.result()
                running |= {pool.submit(check_batch, part, True) for part in parts}
                for source, k, status, output in results:
                    # clang-tidy prints "N warnings generated." for warnings it filtered out; a
                    # finding that counts fails it (WarningsAsErrors) with its text.
                    if status != 0:
                        failed.append(source)
                        sys.stdout.write(output)
                        sys.stdout.flush()
                    elif k is not None:
                        (cache / k).touch()
    for reason in split:
        print(f"clang-tidy: a batch of {reason}")
    print(f"clang-tidy: {len(batches)} batches, {len(split)} failed as a whole and were split; "
          f"{len(checked_alone)} sources checked alone after that")
    if failed or unchecked:
        print(f"clang-tidy: {len(failed)} sources with findings, {len(unchecked)} not compiled by any build")
        return 1
    print("clang-tidy: no findings")
    return 0


if __name__ == "__main__":
    sys.exit(main())
