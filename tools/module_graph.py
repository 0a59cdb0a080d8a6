#!/usr/bin/env python3
"""The module graph from the includes, and the check that the build's targets declare it.

A module is a folder of the program: each folder under engine/, then adnet/, game/ and app/. A
module includes another when one of its files has `#include "engine/<m>/..."`, `"adnet/..."`,
`"game/..."` or `"app/..."`.

    python3 tools/module_graph.py                   # the modules, what each includes, the cycles
    python3 tools/module_graph.py --files           # and under each cycle, the includes inside it
    python3 tools/module_graph.py --check FILE      # FILE: the targets the configure step declared

FILE has one line per target, `target|folder,folder|target,target`: its folders and the module
targets it links. The check fails when a module includes a module whose target its own does not
link, when a folder has no target, or when the declared targets form a cycle. Folders that still
include each other share one target; the check names such a target and says which of its folders
are out of the cycle by now and may have a target of their own."""
import argparse
import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:engine/[A-Za-z0-9_]+|adnet|game|app)/[^"]*)"')
SOURCE = (".h", ".hpp", ".cpp", ".cc", ".inc")


def module_folders(root):
    engine = os.path.join(root, "engine")
    folders = sorted("engine/" + d for d in os.listdir(engine) if os.path.isdir(os.path.join(engine, d)))
    return folders + [f for f in ("adnet", "game", "app") if os.path.isdir(os.path.join(root, f))]


def module_of(path):
    parts = path.split("/")
    return "/".join(parts[:2]) if parts[0] == "engine" else parts[0]


def includes(root, folders):
    """{folder: {included folder: first (file, line) that includes it}}"""
    return {f: {t: places[0] for t, places in e.items()} for f, e in every_include(root, folders).items()}


def every_include(root, folders):
    """{folder: {included folder: every (file, line) that includes it, in file order}}"""
    found = {}
    for folder in folders:
        edges = found.setdefault(folder, {})
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith(SOURCE):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            target = module_of(m.group(1))
                            if target != folder:
                                edges.setdefault(target, []).append((rel, number))
    return found


def cycles(graph):
    """Strongly connected components of more than one node (Tarjan), each sorted."""
    index, low, stack, on, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = []
            while True:
                w = stack.pop()
                on.discard(w)
                part.append(w)
                if w == v:
                    break
            if len(part) > 1 or v in graph.get(v, ()):
                out.append(sorted(part))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return sorted(out)


def print_modules(root, files=False):
    folders = module_folders(root)
    found = every_include(root, folders)
    for folder in folders:
        print(f"{folder} -> {' '.join(sorted(found[folder])) or '(nothing)'}")
    knots = cycles({f: set(e) for f, e in found.items()})
    for knot in knots:
        print(f"cycle: {' '.join(knot)}")
        if files:
            # Every include between two of its folders: one of them must go for the cycle to break.
            for folder in knot:
                for other in sorted(set(found[folder]) & set(knot)):
                    for path, line in found[folder][other]:
                        print(f"  {folder} -> {other}: {path}:{line}")
    if not knots:
        print("no cycle")
    return 0


def read_declared(path):
    targets = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line:
                continue
            name, folders, links = (line.split("|") + ["", ""])[:3]
            targets[name] = ([x for x in folders.split(",") if x], [x for x in links.split(",") if x])
    return targets


def check(root, declared_path):
    targets = read_declared(declared_path)
    owner = {}
    errors = []
    for name, (folders, _) in targets.items():
        for folder in folders:
            if folder in owner:
                errors.append(f"{folder} is in two targets, {owner[folder]} and {name}")
            owner[folder] = name
    folders = module_folders(root)
    for folder in folders:
        if folder not in owner:
            errors.append(f"{folder} has no target: give it one in its CMakeLists.txt")
    found = includes(root, [f for f in folders if f in owner])
    links = {name: set(t for t in deps if t in targets) for name, (_, deps) in targets.items()}
    for folder, edges in sorted(found.items()):
        for other, (path, line) in sorted(edges.items()):
            mine, theirs = owner[folder], owner.get(other)
            if theirs is None:
                errors.append(f"{path}:{line}: includes {other}, which has no target")
            elif theirs != mine and theirs not in links[mine]:
                errors.append(f"{path}:{line}: {folder} ({mine}) includes {other} ({theirs}), "
                              f"which {mine} does not link")
    for knot in cycles(links):
        errors.append(f"the targets {' '.join(knot)} link each other in a cycle")

    print("module targets, what each links:")
    for name in sorted(targets, key=lambda n: (len(targets[n][0]) == 0, n)):
        folders_of, _ = targets[name]
        print(f"  {name} [{' '.join(folders_of)}] -> {' '.join(sorted(links[name])) or '(nothing)'}")
    folder_graph = {f: set(e) for f, e in found.items()}
    knots = cycles(folder_graph)
    for name, (folders_of, _) in sorted(targets.items()):
        if len(folders_of) < 2:
            continue
        inside = set(folders_of)
        still = set()
        for knot in knots:
            if inside & set(knot):
                still |= inside & set(knot)
        free = sorted(inside - still)
        print(f"{name} is a group of modules still in a cycle: {' '.join(sorted(still))}")
        if free:
            print(f"{name}: {' '.join(free)} no longer in a cycle; give each a target of its own")
    if errors:
        for e in errors:
            print(f"module graph: {e}", file=sys.stderr)
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=ROOT)
    parser.add_argument("--check", metavar="FILE")
    parser.add_argument("--files", action="store_true", help="under each cycle, every include inside it")
    args = parser.parse_args()
    if args.check:
        return check(args.root, args.check)
    return print_modules(args.root, args.files)


if __name__ == "__main__":
    sys.exit(main())
