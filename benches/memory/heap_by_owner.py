#!/usr/bin/env python3
"""Splits a heap profile's peak by who asked for the memory.

Reads the folded stacks of heaptrack_print's peak flame graph (root;...;leaf count) and
prints the peak heap in three parts: what the GL driver and other libraries without
symbols hold on our behalf (compiled shaders, render-target storage, ...), named by the
project function that called into them; the IL runtime's own allocations; and the
project's own heap, by the function nearest the allocation that belongs to the project.
"""
import collections
import re
import sys

HEX = re.compile(r"^0x[0-9a-f]+( \(.*\))?$")
RUNTIME = ("mono_", "sgen_", "monoeg_", "mini_")
ALLOCATOR = ("std::", "__gnu_cxx::", "operator new", "malloc", "calloc", "realloc", "decltype", "void std::")


def project_frame(frame):
    return not HEX.match(frame) and not frame.startswith(ALLOCATOR) and not frame.startswith(RUNTIME)


def main(path):
    driver = collections.Counter()
    runtime = collections.Counter()
    ours = collections.Counter()
    total = 0
    for line in open(path, encoding="utf-8", errors="replace"):
        stack, _, count = line.rstrip("\n").rpartition(" ")
        if not count.isdigit():
            continue
        n = int(count)
        total += n
        frames = [f for f in stack.split(";") if f]
        if any(f.startswith(RUNTIME) for f in frames):
            runtime["IL runtime"] += n
            continue
        # Walk from the allocation towards the root: unnamed frames first mean the memory
        # was taken inside a library without symbols (the GL driver, mostly).
        leaf_side = list(reversed(frames))
        unnamed = False
        for f in leaf_side:
            if HEX.match(f):
                unnamed = True
                continue
            if f.startswith(ALLOCATOR):
                continue
            (driver if unnamed else ours)[f[:110]] += n
            break
        else:
            (driver if unnamed else ours)["(no project frame)"] += n

    mib = lambda b: b / (1024.0 * 1024.0)
    print(f"peak heap {mib(total):.1f} MiB")
    for title, table in (("held by the GL driver and libraries without symbols, for", driver),
                         ("the IL runtime's own", runtime), ("the project's own heap, allocated in", ours)):
        part = sum(table.values())
        print(f"  {mib(part):8.1f} MiB  {title}")
        for name, bytes_ in table.most_common(8):
            if bytes_ >= 64 * 1024:
                print(f"      {mib(bytes_):8.2f} MiB  {name}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: heap_by_owner.py PEAK_STACKS")
    main(sys.argv[1])
