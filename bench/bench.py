#!/usr/bin/env python3
"""Times ZORVA operations against common tools on the same generated DOS text, side by side.

Usage: bench/bench.py [--size MB] [--runs N] [GROUP ...]      (groups: see GROUPS below)

Each command runs on a fresh copy of the text named F in a scratch directory. The program and its
rivals take turns, run after run, so that whatever the machine does meanwhile falls on all of them
alike; wall time is the median of N runs of the whole process, and memory the peak resident size
of the command's processes as the kernel accounts it (GNU time, from wait4).
The program runs in piped mode, backup included, as a user would start it.
"""
import argparse
import collections
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
ZORVA = os.path.join(BUILD, "zorva")
# The plain tools doing what the line frame did in its first form: backup, copy, rewrite, remove.
FLOOR = "cp F F.BAK && cp F T && cat T > F && rm T"
# The least any rewrite can do: the backup, one pass that reads the text and writes it anew, and
# the rename that puts the new text in place.
DD_FLOOR = "cp F F.BK && dd if=F of=T bs=1M status=none && mv T F"

# command: the program's command; rivals: {label: command}; limits: {label: greatest allowed
# program time / rival time}; source: (generator command, MB) writing the text to its standard
# output when given the size in bytes, None for the generated DOS text of --size MB; setup: a
# command run untimed in the scratch directory before each timed command.
Group = collections.namedtuple("Group", "command rivals limits source setup", defaults=(None, None))


def zorva(keys, target="F"):
    return f"printf '{keys}' | {ZORVA} {target} > /dev/null"


def load_groups():
    """Every bench/groups_*.py defines GROUPS: name -> Group, or a tuple of its fields in order; a
    group's limits may also hold "memoria", the greatest peak MB it may use (16 when not given).
    zorva(keys) gives the program's command, FLOOR and DD_FLOOR the plain-tool floors."""
    import importlib.util
    groups = {}
    here = os.path.dirname(os.path.abspath(__file__))
    for name in sorted(os.listdir(here)):
        if name.startswith("groups_") and name.endswith(".py"):
            module_spec = importlib.util.spec_from_file_location(name[:-3], os.path.join(here, name))
            module = importlib.util.module_from_spec(module_spec)
            module.zorva, module.ZORVA, module.Group = zorva, ZORVA, Group
            module.FLOOR, module.DD_FLOOR = FLOOR, DD_FLOOR
            module_spec.loader.exec_module(module)
            groups.update({k: Group(*v) for k, v in module.GROUPS.items()})
    return groups


GROUPS = load_groups()


def run_once(command, cwd):
    # GNU time reports the peak of the command's own processes; a child forked from this Python
    # would report Python's size from before its exec.
    report = os.path.join(cwd, ".peak")
    start = time.perf_counter()
    status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, "sh", "-c", command], cwd=cwd).returncode
    elapsed = time.perf_counter() - start
    if status != 0:
        print(f"  (uscita {status} da: {command})", file=sys.stderr)
    with open(report) as f:
        peak_kb = int(f.read().split()[-1])
    return elapsed, peak_kb / 1024.0


def measure_once(command, source, setup):
    work = tempfile.mkdtemp(prefix="zorva-bench-", dir=os.path.dirname(source))
    shutil.copy(source, os.path.join(work, "F"))
    if setup:
        subprocess.run(["sh", "-c", setup], cwd=work, check=True)
    subprocess.run(["sync"])
    result = run_once(command, work)
    wait_for_parked_removal(work)
    shutil.rmtree(work)
    return result


def wait_for_parked_removal(work):
    """The program hands the old content of a rewritten file to a process of its own to remove
    (".zorva-*.old"), after it has ended; the next run starts once that is done."""
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and any(n.startswith(".zorva-") and n.endswith(".old") for n in os.listdir(work)):
        time.sleep(0.01)


def measure_side_by_side(commands, source, setup, runs):
    """{label: command} -> {label: (median seconds, peak MB)}, the commands taking turns."""
    times = {label: [] for label in commands}
    peaks = dict.fromkeys(commands, 0.0)
    for _ in range(runs):
        for label, command in commands.items():
            elapsed, peak = measure_once(command, source, setup)
            times[label].append(elapsed)
            peaks[label] = max(peaks[label], peak)
    return {label: (statistics.median(times[label]), peaks[label]) for label in commands}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", type=int, default=256, help="MB of text")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("groups", nargs="*", default=list(GROUPS))
    args = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix="zorva-bench-data-")
    sources = {}

    def source_of(generator, megabytes):
        key = (tuple(generator), megabytes)
        if key not in sources:
            sources[key] = os.path.join(scratch, f"source{len(sources)}")
            with open(sources[key], "wb") as out:
                subprocess.run(list(generator) + [str(megabytes * 1000 * 1000)], stdout=out, check=True)
        return sources[key]

    print(f"testo: {args.size} MB, mediana di {args.runs} prove alternate")
    failed = False
    for name in args.groups:
        group = GROUPS[name]
        generator, megabytes = group.source or ([os.path.join(BUILD, "zorva_gen_text")], args.size)
        source = source_of(generator, megabytes)
        results = measure_side_by_side({"zorva": group.command, **group.rivals}, source, group.setup, args.runs)
        z_time, z_mem = results.pop("zorva")
        print(f"\n[{name}] ({megabytes} MB) zorva: {z_time:.3f} s, {z_mem:.1f} MB di memoria")
        for label, (r_time, _) in results.items():
            ratio = z_time / r_time
            limit = group.limits.get(label)
            verdict = "" if limit is None else ("ok" if ratio <= limit else f"OLTRE il limite {limit}")
            failed |= limit is not None and ratio > limit
            print(f"  {label:<40} {r_time:.3f} s   rapporto {ratio:.2f}  {verdict}")
        memory_limit = group.limits.get("memoria", 16)
        if z_mem >= memory_limit:
            print(f"  memoria OLTRE {memory_limit:.0f} MB")
            failed = True
    shutil.rmtree(scratch)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
