#!/usr/bin/env python3
"""Printing to PRN through a real CUPS spooler.

A private cupsd (configuration, spool, logs and socket in a temporary directory; the system's
own spooler is left alone) serves one raw queue, CAP, the default, whose backend keeps every job
as a file. Text in code page 437 sent to PRN must arrive as one job of UTF-8, and a device that
received nothing must submit no job.

Usage: test_cups_print.py ZORVA_BINARY   (zorva_device_write is looked for beside it)
Exit status 77 (skipped) when not root or when CUPS is not installed.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

SKIPPED = 77
HERE = Path(__file__).resolve().parent
BACKEND = HERE.parent / "fixtures" / "capture-backend"
CUPSD = "/usr/sbin/cupsd"
CUPS_PROGRAMS = ("lp", "lpadmin", "lpstat")
SYSTEM_SERVER_BIN = Path("/usr/lib/cups")


class CaptureSpooler:
    """A private cupsd with the default queue CAP, whose jobs become files job-ID in jobs_dir.

    Use as a context manager; env() is the environment in which a program prints to it.
    """

    def __init__(self):
        self.root = Path(tempfile.mkdtemp(prefix="zorva-cups-"))
        self.socket = self.root / "cups.sock"
        self.jobs_dir = self.root / "jobs"
        self.log = self.root / "log"
        self.daemon = None

    def __enter__(self):
        try:
            self._configure()
            self._start()
            self._add_queue()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.daemon is not None:
            self.daemon.terminate()
            try:
                self.daemon.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.daemon.kill()
                self.daemon.wait()
            self.daemon = None
        shutil.rmtree(self.root, ignore_errors=True)

    def env(self):
        """The caller's environment, printing to this spooler and with no device redirected."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("ZORVA_") and k not in ("LPDEST", "PRINTER")}
        env["CUPS_SERVER"] = str(self.socket)
        env["HOME"] = str(self.root)  # no lpoptions of the user's choose another queue
        return env

    def jobs(self):
        """The complete jobs so far, by job number."""
        found = {}
        for path in self.jobs_dir.glob("job-*"):
            found[int(path.name[4:])] = path.read_bytes()
        return found

    def wait_for_jobs(self, count, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            jobs = self.jobs()
            if len(jobs) >= count and not self._queued():
                return jobs
            time.sleep(0.05)
        raise AssertionError(f"{count} job(s) expected, {len(self.jobs())} arrived; "
                             f"cupsd log:\n{self.error_log()}")

    def error_log(self):
        path = self.log / "error_log"
        return path.read_text(errors="replace") if path.exists() else "(none)"

    def _queued(self):
        listed = self._run("lpstat", "-o", check=False)
        return listed.stdout.strip() != ""

    def _configure(self):
        for sub in ("etc", "spool/tmp", "cache", "state", "log", "jobs"):
            (self.root / sub).mkdir(parents=True)
        # The programs cupsd runs come from the system, except the capture backend. Run by root
        # only when root alone can touch it, so it may write into the private directory.
        server_bin = self.root / "lib"
        (server_bin / "backend").mkdir(parents=True)
        for entry in SYSTEM_SERVER_BIN.iterdir():
            if entry.name != "backend":
                (server_bin / entry.name).symlink_to(entry)
        shutil.copy(BACKEND, server_bin / "backend" / "capture")
        (server_bin / "backend" / "capture").chmod(0o700)

        (self.root / "etc" / "cupsd.conf").write_text(f"""\
Listen {self.socket}
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
""")
        (self.root / "etc" / "cups-files.conf").write_text(f"""\
ServerRoot {self.root}/etc
ServerBin {server_bin}
RequestRoot {self.root}/spool
TempDir {self.root}/spool/tmp
CacheDir {self.root}/cache
StateDir {self.root}/state
ErrorLog {self.log}/error_log
AccessLog {self.log}/access_log
PageLog {self.log}/page_log
FileDevice No
SystemGroup root
""")

    def _start(self):
        with open(self.log / "cupsd.out", "wb") as out:
            self.daemon = subprocess.Popen(
                [CUPSD, "-f", "-c", str(self.root / "etc" / "cupsd.conf"),
                 "-s", str(self.root / "etc" / "cups-files.conf")],
                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            if self.daemon.poll() is not None:
                raise AssertionError("cupsd ended at start:\n"
                                     + (self.log / "cupsd.out").read_text(errors="replace")
                                     + self.error_log())
            if self.socket.exists() and self._run("lpstat", "-r", check=False).returncode == 0:
                return
            time.sleep(0.05)
        raise AssertionError("cupsd did not answer:\n" + self.error_log())

    def _add_queue(self):
        self._run("lpadmin", "-p", "CAP", "-v", f"capture:{self.jobs_dir}", "-E", "-m", "raw")
        self._run("lpadmin", "-d", "CAP")

    def _run(self, *command, check=True):
        done = subprocess.run(command, env=self.env(), capture_output=True, text=True,
                              timeout=30)
        if check and done.returncode != 0:
            raise AssertionError(f"{' '.join(command)} failed ({done.returncode}): "
                                 f"{done.stdout}{done.stderr}\n{self.error_log()}")
        return done


def skip_reason():
    if os.geteuid() != 0:
        return "needs root to run a private cupsd whose backend writes the jobs"
    missing = [p for p in (CUPSD,) if not os.access(p, os.X_OK)]
    missing += [p for p in CUPS_PROGRAMS if shutil.which(p) is None]
    if missing:
        return "CUPS is not installed (missing: " + ", ".join(missing) + ")"
    return None


def send(tool, spooler, device, data):
    done = subprocess.run([str(tool), device], input=data, env=spooler.env(),
                          capture_output=True, timeout=60)
    assert done.returncode == 0, f"printing to {device} failed: {done.stderr!r}"


def main():
    if len(sys.argv) != 2:
        print("usage: test_cups_print.py ZORVA_BINARY")
        return 2
    reason = skip_reason()
    if reason:
        print("SKIPPED:", reason)
        return SKIPPED
    tool = Path(sys.argv[1]).resolve().parent / "zorva_device_write"
    if not tool.exists():
        print(f"FAILED: {tool} was not built")
        return 1

    # Every byte above 0x7F, and the Italian text a user prints, with DOS line ends.
    text = (b"Stampa di prova: perch\x82 la citt\x85 \x8a pi\x97 bella\r\n"
            + bytes(range(0x80, 0x100)) + b"\r\n"
            + b"\xc9\xcd\xcd\xbb\r\n\xc8\xcd\xcd\xbc\r\n")
    expected = text.decode("cp437").encode("utf-8")

    with CaptureSpooler() as spooler:
        send(tool, spooler, "PRN", b"")     # opened and closed: no job
        send(tool, spooler, "prn", text)
        jobs = spooler.wait_for_jobs(1)
        assert list(jobs) == [1], f"one job expected, got jobs {sorted(jobs)}"
        assert jobs[1] == expected, f"job differs:\n{jobs[1]!r}\nexpected\n{expected!r}"

        send(tool, spooler, "LPT2", b"seconda\r\n")  # another port, the same default queue
        jobs = spooler.wait_for_jobs(2)
        assert sorted(jobs) == [1, 2] and jobs[2] == b"seconda\r\n", f"jobs {jobs!r}"
    print("PASSED: PRN and LPT2 reach the default CUPS queue as UTF-8, one job a run")
    return 0


if __name__ == "__main__":
    sys.exit(main())
