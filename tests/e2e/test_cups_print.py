#!/usr/bin/env python3
"""Printing to PRN through a real CUPS spooler, a private one (cups_spooler.py): text in code
page 437 sent to PRN must arrive as one job of UTF-8, and a device that received nothing must
submit no job.

Usage: test_cups_print.py ZORVA_BINARY   (zorva_device_write is looked for beside it)
Exit status 77 (skipped) when not root or when CUPS is not installed.
"""

import subprocess
from pathlib import Path

import zorva_e2e as e2e
from cups_spooler import CaptureSpooler, skip_reason


def send(tool, spooler, device, data):
    done = subprocess.run([str(tool), device], input=data, env=spooler.env(),
                          capture_output=True, timeout=60)
    assert done.returncode == 0, f"printing to {device} failed: {done.stderr!r}"


@e2e.check
def prn_and_lpt2_reach_the_default_queue(cwd):
    reason = skip_reason()
    if reason:
        e2e.skip(reason)
    tool = Path(e2e.binary()).parent / "zorva_device_write"
    assert tool.exists(), f"{tool} was not built"

    # Every byte above 0x7F, and the Italian text a user prints, with DOS line ends.
    text = (b"Stampa di prova: perch\x82 la citt\x85 \x8a pi\x97 bella\r\n"
            + bytes(range(0x80, 0x100)) + b"\r\n"
            + b"\xc9\xcd\xcd\xbb\r\n\xc8\xcd\xcd\xbc\r\n")
    expected = text.decode("cp437").encode("utf-8")

    with CaptureSpooler(cwd) as spooler:
        send(tool, spooler, "PRN", b"")     # opened and closed: no job
        send(tool, spooler, "prn", text)
        jobs = spooler.wait_for_jobs(1)
        assert list(jobs) == [1], f"one job expected, got jobs {sorted(jobs)}"
        assert jobs[1] == expected, f"job differs:\n{jobs[1]!r}\nexpected\n{expected!r}"

        send(tool, spooler, "LPT2", b"seconda\r\n")  # another port, the same default queue
        jobs = spooler.wait_for_jobs(2)
        assert sorted(jobs) == [1, 2] and jobs[2] == b"seconda\r\n", f"jobs {jobs!r}"


if __name__ == "__main__":
    e2e.run()
