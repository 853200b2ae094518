"""Helpers for whole-program tests: the real binary in tmux at 80x25, and in piped mode."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import uuid

SKIP = 77


def binary():
    if len(sys.argv) < 2:
        sys.exit("uso: test_x.py PERCORSO/zorva")
    return os.path.abspath(sys.argv[1])


def skip(reason):
    print("SKIP:", reason)
    sys.exit(SKIP)


def scratch_dir():
    return tempfile.mkdtemp(prefix="zorva-e2e-")


def piped(args, keys, cwd, timeout=60):
    """Runs the program with keys on standard input; returns (exit code, screen text, stderr)."""
    if isinstance(keys, str):
        keys = keys.encode("utf-8")
    done = subprocess.run([binary()] + args, input=keys, cwd=cwd, capture_output=True, timeout=timeout)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


class Tmux:
    """One tmux server and session of 80x25 running the program."""

    def __init__(self, args, cwd, env=None):
        if shutil.which("tmux") is None:
            skip("tmux non installato")
        self.socket = "zorva-" + uuid.uuid4().hex[:8]
        self.status_file = os.path.join(cwd, f".exit-status-{self.socket}")
        command = " ".join(shlex_quote(a) for a in [binary()] + args)
        full_env = {"TERM": "xterm-256color", "LANG": "C"}
        full_env.update(env or {})
        exports = " ".join(f"{k}={shlex_quote(v)}" for k, v in full_env.items())
        shell = f"cd {shlex_quote(cwd)} && env {exports} {command}; echo $? > {shlex_quote(self.status_file)}; sleep 600"
        subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25",
                        shell], check=True)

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

    def wait_for(self, text, timeout=10):
        deadline = time.time() + timeout
        while time.time() < deadline:
            rows = self.screen()
            if any(text in row for row in rows):
                return rows
            time.sleep(0.05)
        raise AssertionError(f"non compare {text!r} sullo schermo:\n" + "\n".join(self.screen()))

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

    def leave_menu(self):
        """From the menu: ESC, the question, S; returns the program's exit status."""
        self.keys("Escape")
        self.wait_for("Vuoi veramente finire di modificare il file?")
        self.keys("S")
        return self.exit_status()

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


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
