#!/usr/bin/env python3
"""The real program prints a file to PRN in piped mode, through a private CUPS spooler.

Each print run is one job holding exactly the rows sent, converted from code page 437 to UTF-8;
a run stopped at its start sends nothing and submits no job.

Usage: test_print_spooler.py ZORVA_BINARY
Exit status 77 (skipped) when not root, when CUPS is not installed, or when the program does not
run in piped mode yet.
"""

import os
import subprocess
from pathlib import Path

import zorva_e2e
from cups_spooler import CaptureSpooler, skip_reason

# 10 rows a page without numbers, 80 columns, no lone lines, to PRN (the name proposed), nothing
# before or after the rows; the keys stop in the print menu.
TO_THE_PRINT_MENU = zorva_e2e.operation("print_formatter").answers(numbers="n", lone=0, to="")


def run_program(binary, cwd, env, keys):
    done = subprocess.run([binary, "lettera.txt"], input=keys.encode("latin-1"), cwd=cwd, env=env,
                          capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "replace")


@zorva_e2e.check
def each_print_run_is_one_job(cwd):
    binary = zorva_e2e.binary()
    reason = skip_reason()
    if reason:
        zorva_e2e.skip(reason)
    _, screen, _ = zorva_e2e.piped(["--version"], b"", cwd)
    if "ZORVA" not in screen:
        zorva_e2e.skip("il programma non gira ancora in modo piped")

    rows = [f"Riga {i}: perché la città è più bella" for i in range(1, 16)]
    text = zorva_e2e.dos("\n".join(rows) + "\n")
    work = Path(cwd, "lavoro")  # beside the spooler's own files
    work.mkdir()
    (work / "lettera.txt").write_bytes(text)

    page1 = "".join(r + "\r\n" for r in rows[:10])
    page2 = "".join(r + "\r\n" for r in rows[10:]) + "\r\n" * 5  # the rest of the sheet
    with CaptureSpooler(cwd) as spooler:
        # All pages (a pause between them), then the odd pages, then a run stopped at its start.
        keys = TO_THE_PRINT_MENU + "S  " + "D " + "S\x1b" + "\x1b \x1bS"
        code, screen = run_program(binary, work, spooler.env(), keys)
        assert code == 0, f"exit {code}:\n{screen}"
        jobs = spooler.wait_for_jobs(2)
        assert sorted(jobs) == [1, 2], f"two jobs expected, got {sorted(jobs)}"
        assert jobs[1].decode("utf-8") == page1 + page2, f"first job:\n{jobs[1]!r}"
        assert jobs[2].decode("utf-8") == page1, f"second job:\n{jobs[2]!r}"
    leftovers = [n for n in os.listdir(work) if n.upper().startswith("$ZORVA$")]
    assert not leftovers, f"work files left: {leftovers}"


if __name__ == "__main__":
    zorva_e2e.run()
