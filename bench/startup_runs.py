#!/usr/bin/env python3
"""Runs start-up commands in alternation and prints their figures side by side (bench/startup.sh).

Each round runs every command once, in the order given, so a change in the machine's load touches all of
them alike. Per run: wall time from the start of the process to its end, the CPU time it used (user and
system, all its threads) and its peak resident set size, all from wait4(). The first command is the
program, the second the baseline that the ratios divide by; any further ones are shown for context.

    startup_runs.py RUNS WARMUP NAME=COMMAND NAME=COMMAND [NAME=COMMAND ...]
"""

import os
import shlex
import statistics
import subprocess
import sys
import time


def run_once(argv):
    start = time.perf_counter()
    process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"startup_runs: {' '.join(argv)} ended with status {status}")
    return wall * 1e3, (usage.ru_utime + usage.ru_stime) * 1e3, usage.ru_maxrss / 1024


def main():
    runs, warmup = int(sys.argv[1]), int(sys.argv[2])
    commands = [arg.split("=", 1) for arg in sys.argv[3:]]
    figures = {name: [] for name, _ in commands}
    for round_ in range(warmup + runs):
        for name, command in commands:
            figure = run_once(shlex.split(command))
            if round_ >= warmup:
                figures[name].append(figure)

    def medians(name):
        walls, cpus, rss = zip(*figures[name])
        return statistics.median(walls), min(walls), statistics.median(cpus), statistics.median(rss)

    print(f"{runs} alternating rounds after {warmup} warm-up rounds; medians unless marked")
    print(f"| {'':28} | wall ms | min wall ms | CPU ms | peak RSS MiB | ÷ baseline: wall | CPU | RSS |")
    print("|---|---|---|---|---|---|---|---|")
    base = medians(commands[1][0])
    for name, _ in commands:
        wall, least, cpu, rss = medians(name)
        print(f"| {name:28} | {wall:.1f} | {least:.1f} | {cpu:.1f} | {rss:.1f} | {wall / base[0]:.2f} |"
              f" {cpu / base[2]:.2f} | {rss / base[3]:.2f} |")


if __name__ == "__main__":
    main()
