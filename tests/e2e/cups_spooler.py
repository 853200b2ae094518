"""A private CUPS spooler for the printing tests: configuration, spool, logs and socket in a
directory of the test's own (the system's spooler is left alone), one raw queue, CAP, the default,
whose backend keeps every job as a file."""

import os
import shutil
import subprocess
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
BACKEND = HERE.parent / "fixtures" / "capture-backend"
CUPSD = "/usr/sbin/cupsd"
CUPS_PROGRAMS = ("lp", "lpadmin", "lpstat")
SYSTEM_SERVER_BIN = Path("/usr/lib/cups")


class CaptureSpooler:
    """A private cupsd with the default queue CAP, whose jobs become files job-ID in jobs_dir;
    its configuration, spool, logs and socket are in `root`, an empty directory of the caller's.

    Use as a context manager; env() is the environment in which a program prints to it.
    """

    def __init__(self, root):
        self.root = Path(root)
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
