#!/usr/bin/env python3
"""Summed memory of a process and all its descendants (the host and WebKit's
web and network processes): PSS and RSS in MB from /proc, and the count."""
import os
import sys


def children_of():
    tree = {}
    for name in os.listdir('/proc'):
        if not name.isdigit():
            continue
        try:
            with open(f'/proc/{name}/stat') as stat:
                # The command name may hold spaces; the parent follows its closing bracket.
                parent = int(stat.read().rsplit(')', 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        tree.setdefault(parent, []).append(int(name))
    return tree


def field_kb(pid, name):
    try:
        with open(f'/proc/{pid}/smaps_rollup') as rollup:
            for line in rollup:
                if line.startswith(name + ':'):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def main():
    root = int(sys.argv[1])
    tree = children_of()
    pids, queue = [], [root]
    while queue:
        pid = queue.pop()
        pids.append(pid)
        queue.extend(tree.get(pid, []))
    pss = sum(field_kb(pid, 'Pss') for pid in pids) / 1024
    rss = sum(field_kb(pid, 'Rss') for pid in pids) / 1024
    print(f'{pss:.1f} {rss:.1f} {len(pids)}')


if __name__ == '__main__':
    main()
