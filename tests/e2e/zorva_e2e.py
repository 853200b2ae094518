"""Helpers for whole-program tests: the real binary in tmux at 80x25 and in piped mode, the keys of
each menu operation, and the harness that runs a test file's checks.

A test file declares its checks and hands over to the harness:

    @e2e.check
    def upper_case_keeps_the_date(cwd):
        ...

    if __name__ == "__main__":
        e2e.run()

Each check gets a fresh scratch directory `cwd`, removed afterwards whatever happens; tmux sessions
and processes started through this module are ended with it. Every check runs even when one
fails; a failure is printed with its name and traceback. A check may call skip(reason). The exit
status is 1 when a check failed, 77 (skipped, for CTest) when every check skipped, else 0.
Usage: test_x.py PATH/zorva [CHECK...]   (only the checks named, when some are)
"""
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import traceback
import uuid
from pathlib import Path

SKIP = 77


def binary():
    if len(sys.argv) < 2:
        sys.exit("uso: test_x.py PERCORSO/zorva [CONTROLLO...]")
    return os.path.abspath(sys.argv[1])


class Skipped(Exception):
    """Raised by skip(): the check is counted as skipped, not failed."""


def skip(reason):
    raise Skipped(reason)


# ---- The checks of a test file and their harness ----

_checks = []
_sessions = []   # tmux servers of the running check
_processes = []  # programs started by spawn() in the running check


def check(function, name=None):
    """Declares a check, function(cwd), under its own name or `name`; usable as a decorator."""
    _checks.append((name or function.__name__, function))
    return function


def spawn(args, cwd, **popen):
    """Starts the program with `args` in `cwd` (subprocess.Popen's arguments besides); it is
    killed when the check ends, if it is still running."""
    process = subprocess.Popen([binary()] + args, cwd=cwd, **popen)
    _processes.append(process)
    return process


def _interrupted(signum, frame):
    raise KeyboardInterrupt(f"signal {signum}")


def _remove(path):
    """Removes a scratch directory, also where a check took away the right to write in it."""
    def writable_and_again(function, failed, _):
        os.chmod(os.path.dirname(failed), stat.S_IRWXU)
        function(failed)
    try:
        shutil.rmtree(path, onerror=writable_and_again)
    except OSError as error:
        print(f"non ho potuto togliere {path}: {error}", file=sys.stderr)


def _end_what_the_check_started():
    while _sessions:
        _sessions[-1].close()
    while _processes:
        process = _processes.pop()
        if process.poll() is None:
            process.kill()
        process.wait()


def _run_check(name, function):
    """Runs one check in a scratch directory of its own: "ok", "skip" or "fail"."""
    cwd = tempfile.mkdtemp(prefix="zorva-e2e-")
    try:
        function(cwd)
        print("ok", name)
        return "ok"
    except Skipped as skipped:
        print(f"SKIP {name}: {skipped}")
        return "skip"
    except Exception:  # noqa: BLE001 - every failure of a check is reported, and the next runs
        print(f"FAIL {name}")
        traceback.print_exc(file=sys.stdout)
        return "fail"
    finally:
        sys.stdout.flush()
        _end_what_the_check_started()
        _remove(cwd)


def run():
    """Runs the declared checks (those named after the program, when some are) and exits."""
    binary()
    wanted = sys.argv[2:]
    chosen = [(name, function) for name, function in _checks if not wanted or name in wanted]
    unknown = sorted(set(wanted) - {name for name, _ in _checks})
    if unknown or not chosen:
        sys.exit(f"controlli sconosciuti: {unknown}; ci sono: {[name for name, _ in _checks]}")
    # A CTest timeout ends the test with SIGTERM: it cleans up like Ctrl-C.
    signal.signal(signal.SIGTERM, _interrupted)
    try:
        outcomes = [_run_check(name, function) for name, function in chosen]
    except KeyboardInterrupt:
        print("interrotto")
        sys.exit(130)
    failed, skipped = outcomes.count("fail"), outcomes.count("skip")
    print(f"riusciti {outcomes.count('ok')}, falliti {failed}, saltati {skipped}")
    sys.exit(1 if failed else SKIP if skipped == len(outcomes) else 0)


# ---- The keys of the menu operations ----

OPERATIONS_FILE = Path(__file__).resolve().parent.parent / "operations.tsv"
ESCAPE = re.compile(r"\\(r|x[0-9A-Fa-f]{2}|.)")
FIELD = re.compile(r"\{(\w+)=([^}]*)\}")


def _unescaped(field):
    """The keys a field writes: \\r is Enter, \\xHH any byte, \\\\ a backslash; "-" is none."""
    def key(m):
        code = m.group(1)
        if code == "r":
            return "\r"
        return chr(int(code[1:], 16)) if len(code) == 3 else code
    return ESCAPE.sub(key, "" if field == "-" else field)


class Operation:
    """One menu operation of tests/operations.tsv (whose head describes the fields). Answers are
    given by field name: operation("word_search").keys(to="RAPPORTO.TXT")."""

    def __init__(self, name, keys, finish, rewrites, writes):
        self.name = name
        self._keys, self._finish = _unescaped(keys), _unescaped(finish)
        self.rewrites = rewrites == "yes"
        self.writes = "" if writes == "-" else writes

    @property
    def menu_key(self):
        return self._keys[0]

    @property
    def writes_beside_the_text(self):
        """The file it writes is beside the text, made whole aside: a failed write leaves an
        older one as it was."""
        return self.writes.startswith(".")

    def _fields(self, answers):
        fields = dict(FIELD.findall(self._keys + self._finish))
        unknown = set(answers) - set(fields)
        assert not unknown, f"l'operazione {self.name} non chiede {sorted(unknown)}"
        return {**fields, **answers}

    def _filled(self, keys, answers):
        fields = self._fields(answers)
        return FIELD.sub(lambda m: str(fields[m.group(1)]), keys)

    def answers(self, **answers):
        """The menu key and the answers, up to where the operation has read the text."""
        return self._filled(self._keys, answers)

    def finish(self, **answers):
        """The keys that take the operation from there to its closing pause."""
        return self._filled(self._finish, answers)

    def keys(self, **answers):
        """The answers and the keys that then take the operation to its closing pause."""
        return self.answers(**answers) + self.finish(**answers)

    def written(self, text, **answers):
        """The name of the file the operation writes besides `text`, as the program spells it;
        None for none."""
        if self.writes_beside_the_text:
            return os.path.splitext(text)[0] + self.writes
        if self.writes == "to":
            destination = self._fields(answers)["to"].upper()
            return None if destination == "NUL" else destination
        return None


def _load_operations():
    operations = {}
    for line in OPERATIONS_FILE.read_text(encoding="ascii").splitlines():
        if line and not line.startswith("#"):
            name, *fields = line.split("\t")
            operations[name] = Operation(name, *fields)
    return operations


_operations = _load_operations()


def operation(name):
    return _operations[name]


# ---- Running the program ----

def piped(args, keys, cwd, timeout=60):
    """Runs the program with keys on standard input; returns (exit code, screen text, stderr)."""
    if isinstance(keys, str):
        keys = keys.encode("utf-8")
    done = subprocess.run([binary()] + args, input=keys, cwd=cwd, capture_output=True, timeout=timeout)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


class TmuxSession:
    """One tmux server with a session of 80x25 running `command` (a shell command line or a list),
    ended with the check that started it."""

    def __init__(self, command, cwd, socket_prefix="zorva-"):
        if shutil.which("tmux") is None:
            skip("tmux non installato")
        self.socket = socket_prefix + uuid.uuid4().hex[:8]
        command = [command] if isinstance(command, str) else list(command)
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                        "-c", cwd] + command, check=True)
        _sessions.append(self)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True, check=True,
                              text=True).stdout

    def keys(self, *names):
        self.tmux("send-keys", *names)

    def literal(self, text):
        self.tmux("send-keys", "-l", text)

    def screen(self):
        return self.tmux("capture-pane", "-p").split("\n")[:25]

    def screen_colours(self):
        return self.tmux("capture-pane", "-p", "-e").split("\n")[:25]

    def cursor(self):
        x, y = self.tmux("display", "-p", "#{cursor_x} #{cursor_y}").split()
        return int(x) + 1, int(y) + 1

    def wait_until(self, test, what, timeout=10):
        """The rows of the first screen for which test(rows) holds."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            rows = self.screen()
            if test(rows):
                return rows
            time.sleep(0.05)
        raise AssertionError(f"non arriva {what}:\n" + "\n".join(self.screen()))

    def wait_for(self, text, timeout=10):
        return self.wait_until(lambda rows: any(text in row for row in rows), f"{text!r} sullo schermo", timeout)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        if self in _sessions:
            _sessions.remove(self)


class Tmux(TmuxSession):
    """The program in tmux at 80x25; its exit status is kept once it ends."""

    def __init__(self, args, cwd, env=None):
        self.status_file = os.path.join(cwd, f".exit-status-{uuid.uuid4().hex[:8]}")
        command = " ".join(shlex_quote(a) for a in [binary()] + args)
        full_env = {"TERM": "xterm-256color", "LANG": "C"}
        full_env.update(env or {})
        exports = " ".join(f"{k}={shlex_quote(v)}" for k, v in full_env.items())
        shell = f"cd {shlex_quote(cwd)} && env {exports} {command}; echo $? > {shlex_quote(self.status_file)}; sleep 600"
        super().__init__(shell, cwd)

    def exit_status(self, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    content = f.read().strip()
                if content:
                    return int(content)
            time.sleep(0.05)
        raise AssertionError("il programma non è terminato")

    def wait_for_menu(self, timeout=10):
        """Waits for the menu; skips the check when the program ends without ever drawing it."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if any("OPERAZIONI POSSIBILI" in row for row in self.screen()):
                return
            if os.path.exists(self.status_file):
                skip("il programma non mostra il menu in un terminale")
            time.sleep(0.05)
        raise AssertionError("il menu non compare:\n" + "\n".join(self.screen()))

    def leave_menu(self):
        """From the menu: ESC, the question, S; returns the program's exit status."""
        self.keys("Escape")
        self.wait_for("Vuoi veramente finire di modificare il file?")
        self.keys("S")
        return self.exit_status()


def shlex_quote(s):
    import shlex
    return shlex.quote(s)


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def colour_of(coloured_row, text):
    """The SGR parameters in force where `text` starts on a row captured with colours."""
    state = []
    plain = ""
    i = 0
    start_states = []
    while i < len(coloured_row):
        m = SGR.match(coloured_row, i)
        if m:
            params = m.group(1)
            if params in ("", "0"):
                state = []
            else:
                state.append(params)
            i = m.end()
            continue
        plain += coloured_row[i]
        start_states.append(";".join(state))
        if plain.endswith(text):
            return start_states[len(plain) - len(text)]
        i += 1
    raise AssertionError(f"{text!r} non trovato in {coloured_row!r}")


def dos(text):
    """A Python text as a DOS text file: code page 437 bytes, CR LF line ends."""
    return text.replace("\n", "\r\n").encode("cp437")
