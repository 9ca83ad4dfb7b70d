#!/usr/bin/env python3
"""Runs start-up commands in alternation and prints their figures side by side (startup.sh).

Each round runs every command once, in the order given, so a change in the machine's load touches all of
them alike. Per run: the time from the start of the process to its first paint, when the command reports it
(first_paint_exit.cpp, loaded into the program, writes the moment into the file named by TOVALEN_FIRST_PAINT_FILE);
the time to the end of the process; the CPU time it used (user and system, all its threads, to its end) and
its peak resident set size, from wait4(); a process that replaces itself (execv) is one run. The first
command is the program, the second the baseline that the ratios divide by; any further ones are shown for
context. A command may start with VARIABLE=value words, which are set in its environment (no env process
between). A run that ends with a status other than 0 ends the measurement, with what it wrote to its
standard error.

    startup_runs.py RUNS WARMUP NAME=COMMAND NAME=COMMAND [NAME=COMMAND ...]
"""

import math
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time


def split_command(command):
    """The environment and the argument list of a command written as [VARIABLE=value ...] program args."""
    words = shlex.split(command)
    environment = dict(os.environ)
    while words and "=" in words[0] and not words[0].startswith(("/", ".")):
        name, value = words.pop(0).split("=", 1)
        environment[name] = value
    return environment, words


def run_once(command, paint_file, error_file):
    environment, argv = command
    environment = dict(environment, TOVALEN_FIRST_PAINT_FILE=paint_file)
    if os.path.exists(paint_file):
        os.unlink(paint_file)
    with open(error_file, "w+b") as errors:
        start = time.monotonic_ns()
        process = subprocess.Popen(argv, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=errors)
        _, status, usage = os.wait4(process.pid, 0)
        end = time.monotonic_ns()
        if status != 0:
            errors.seek(0)
            said = errors.read().decode(errors="replace").strip()
            sys.exit(f"startup_runs: {' '.join(argv)} ended with status {status}" + (f":\n{said}" if said else ""))
    painted = math.nan
    if os.path.exists(paint_file):
        with open(paint_file) as report:
            painted = (int(report.read()) - start) / 1e6
    return painted, (end - start) / 1e6, (usage.ru_utime + usage.ru_stime) * 1e3, usage.ru_maxrss / 1024


def main():
    runs, warmup = int(sys.argv[1]), int(sys.argv[2])
    commands = [(name, split_command(command)) for name, command in (arg.split("=", 1) for arg in sys.argv[3:])]
    figures = {name: [] for name, _ in commands}
    with tempfile.TemporaryDirectory() as folder:
        paint_file = os.path.join(folder, "first-paint")
        error_file = os.path.join(folder, "stderr")
        for round_ in range(warmup + runs):
            for name, command in commands:
                figure = run_once(command, paint_file, error_file)
                if round_ >= warmup:
                    figures[name].append(figure)

    def medians(name):
        painted, ended, cpus, rss = zip(*figures[name])
        return (statistics.median(painted), min(painted), statistics.median(ended), statistics.median(cpus),
                statistics.median(rss))

    print(f"{runs} alternating rounds after {warmup} warm-up rounds; medians unless marked; CPU and RSS to the end")
    print(f"| {'':34} | first paint ms | min first paint ms | end ms | CPU ms | peak RSS MiB |"
          " ÷ baseline: first paint | end | CPU | RSS |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    base = medians(commands[1][0])
    for name, _ in commands:
        painted, least, ended, cpu, rss = medians(name)
        print(f"| {name:34} | {painted:.1f} | {least:.1f} | {ended:.1f} | {cpu:.1f} | {rss:.1f} |"
              f" {painted / base[0]:.2f} | {ended / base[2]:.2f} | {cpu / base[3]:.2f} | {rss / base[4]:.2f} |")


if __name__ == "__main__":
    main()
