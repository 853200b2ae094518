#!/usr/bin/env python3
"""Times ZORVA operations against common tools on the same generated DOS text, side by side.

Usage: bench/bench.py [--size MB] [--runs N] [GROUP ...]      (groups: see GROUPS below)

Each command runs on a fresh copy of the text named by $F in a scratch directory; wall time is the
best of N runs and memory the peak resident size of the command's processes (wait4).
The program runs in piped mode, backup included, as a user would start it.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build")
ZORVA = os.path.join(BUILD, "zorva")
FLOOR = "cp F F.BAK && cp F T && cat T > F && rm T"


def zorva(keys):
    return f"printf '{keys}' | {ZORVA} F > /dev/null"


def load_groups():
    """Every bench/groups_*.py defines GROUPS: name -> (ZORVA command, {rival label: command},
    {rival label: greatest allowed ZORVA time / rival time, "memoria": greatest peak MB if not 16}
    [, (generator command, MB)]). Commands
    run in a scratch directory holding the text as F: the generated DOS text of --size MB, or what
    the group's own generator writes to its standard output when given the size in bytes.
    zorva(keys) gives the program's command and FLOOR the plain-tool floor."""
    import importlib.util
    groups = {}
    here = os.path.dirname(os.path.abspath(__file__))
    for name in sorted(os.listdir(here)):
        if name.startswith("groups_") and name.endswith(".py"):
            module_spec = importlib.util.spec_from_file_location(name[:-3], os.path.join(here, name))
            module = importlib.util.module_from_spec(module_spec)
            module.zorva, module.FLOOR, module.ZORVA = zorva, FLOOR, ZORVA
            module_spec.loader.exec_module(module)
            groups.update(module.GROUPS)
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


def measure(command, source, runs):
    best, peak = None, 0.0
    for _ in range(runs):
        work = tempfile.mkdtemp(prefix="zorva-bench-", dir=os.path.dirname(source))
        shutil.copy(source, os.path.join(work, "F"))
        subprocess.run(["sync"])
        elapsed, rss = run_once(command, work)
        shutil.rmtree(work)
        best = elapsed if best is None else min(best, elapsed)
        peak = max(peak, rss)
    return best, peak


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--size", type=int, default=256, help="MB of text")
    parser.add_argument("--runs", type=int, default=3)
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

    print(f"testo: {args.size} MB, migliore di {args.runs} prove")
    failed = False
    for name in args.groups:
        command, rivals, limits, *own_source = GROUPS[name]
        generator, megabytes = own_source[0] if own_source else ([os.path.join(BUILD, "zorva_gen_text")], args.size)
        source = source_of(generator, megabytes)
        z_time, z_mem = measure(command, source, args.runs)
        print(f"\n[{name}] ({megabytes} MB) zorva: {z_time:.3f} s, {z_mem:.1f} MB di memoria")
        for label, rival in rivals.items():
            r_time, _ = measure(rival, source, args.runs)
            ratio = z_time / r_time
            limit = limits.get(label)
            verdict = "" if limit is None else ("ok" if ratio <= limit else f"OLTRE il limite {limit}")
            failed |= limit is not None and ratio > limit
            print(f"  {label:<40} {r_time:.3f} s   rapporto {ratio:.2f}  {verdict}")
        memory_limit = limits.get("memoria", 16)
        if z_mem >= memory_limit:
            print(f"  memoria OLTRE {memory_limit:.0f} MB")
            failed = True
    shutil.rmtree(scratch)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
