#!/usr/bin/env python3
"""Checks that the rooms of src/ include only downwards and that no two files
include each other's headers in a circle. Prints every offence; exit status 1
when there is one. Usage: check-includes.py [SRC_DIR]

A room (a folder of src/) may include its own files and those of the rooms
below it in ORDER; a lower room lets a higher one know through a callback or an
observer set at start-up instead. A unit is a header with the sources of the
same name; units whose files include each other round a circle are reported
too, except the pairs in WITHIN, which are one piece split in two files.
"""
import collections
import os
import re
import sys

# Lowest first.
ORDER = ["platform", "json", "storage", "dialogs", "registry", "config", "check", "exchange",
         "editor", "history", "fleet", "bulk", "watch", "report", "update", "cli", "app"]
# Units that form one piece of one room: a header and the file that implements
# both, a file layer and the names of its own temporary files, the settings
# document and its sections, the check's rule table and the checker it drives.
WITHIN = [{"platform/HttpClient", "platform/HttpExchange"},
          {"platform/FileSystem", "platform/SaveLeftovers"},
          {"storage/AppSettings", "storage/TFastIniFile", "storage/TIniSection", "storage/TSectionIndex"},
          {"check/CheckRules", "check/ConfigChecker"}]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def scan(src):
    edges = collections.defaultdict(set)  # file -> included project files
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, src).replace(os.sep, "/")
            with open(path, encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m and "/" in m.group(1) and os.path.exists(os.path.join(src, m.group(1))):
                        edges[rel].add(m.group(1))
    return edges


def room(path):
    return path.split("/")[0]


def circles(edges):
    unit = lambda p: os.path.splitext(p)[0]
    graph = collections.defaultdict(set)
    for a, bs in edges.items():
        for b in bs:
            if unit(a) != unit(b):
                graph[unit(a)].add(unit(b))
    index, low, stack, on, found, counter = {}, {}, [], set(), [], [0]

    def connect(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                connect(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = set()
            while True:
                w = stack.pop()
                on.discard(w)
                component.add(w)
                if w == v:
                    break
            if len(component) > 1 and not any(component <= allowed for allowed in WITHIN):
                found.append(sorted(component))

    sys.setrecursionlimit(100000)
    for v in sorted(graph):
        if v not in index:
            connect(v)
    return found


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    edges = scan(src)
    offences = []
    for a in sorted(edges):
        for b in sorted(edges[a]):
            ra, rb = room(a), room(b)
            if ra == rb:
                continue
            if ra not in ORDER or rb not in ORDER:
                offences.append(f"{a}: includes {b}, a room missing from the order in {__file__}")
            elif ORDER.index(rb) > ORDER.index(ra):
                offences.append(f"{a}: includes {b} of a higher room ({ra} is below {rb})")
    for component in circles(edges):
        offences.append("include circle: " + " <-> ".join(component))
    for o in offences:
        print(o)
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
