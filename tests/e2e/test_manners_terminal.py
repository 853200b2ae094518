"""A Linux program's manners in a real terminal: an interactive shell in tmux at 80x25 runs the
program. The full-screen session gives the terminal back: the shell's lines are there again after
it, followed by the program's last lines; --help prints text without clearing anything; a terminal
that cannot show the screen is told so. Ctrl+C and Ctrl+\\ end the program at the menu or in a field,
the terminal restored; Ctrl+Z stops it with the shell's screen back, and fg redraws it whole. On a
2 GB file the backup's notice shows within a second and then how far the copy has got; Ctrl+C
then stops the copy and leaves no backup and no work file behind."""
import os
import re
import shutil
import subprocess
import time

import zorva_e2e as e2e

LETTER = "Cara Anna,\nciao.\n"
SHELL_LINE = "RIGA-DELLA-SHELL"
STATUS = re.compile(r"^stato=(\d+)$")


class Shell(e2e.TmuxSession):
    """An interactive bash with job control in its own tmux server, in the scratch directory."""

    def __init__(self, cwd):
        if shutil.which("bash") is None:
            e2e.skip("bash non installato")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": cwd, "TERM": "xterm-256color",
               "LANG": "C", "PS1": "$ ", "HISTFILE": "/dev/null"}
        command = ["env", "-i"] + [f"{k}={v}" for k, v in env.items()] + ["bash", "--norc", "--noprofile", "-i"]
        super().__init__(command, cwd, socket_prefix="zorva-maniere-")
        self.wait_until(lambda rows: rows[0].startswith("$"), "il prompt della shell")

    def history(self):
        """Every row the terminal has shown, the scrolled-off ones first."""
        return self.tmux("capture-pane", "-p", "-S", "-").rstrip("\n").split("\n")

    def type_line(self, line):
        self.tmux("send-keys", "-l", line)
        self.tmux("send-keys", "Enter")

    def run(self, command):
        """Types the command line, which then tells the exit status as "stato=N"."""
        self.type_line(typed_line(command))

    def status(self, timeout=10):
        rows = self.wait_until(lambda rows: any(STATUS.match(row) for row in rows), "lo stato d'uscita", timeout)
        return int(next(STATUS.match(row).group(1) for row in rows if STATUS.match(row))), rows


def in_shell(cwd, check):
    shell = Shell(cwd)
    try:
        shell.type_line(f"echo {SHELL_LINE}")
        shell.wait_until(lambda rows: SHELL_LINE in rows, "la riga della shell")
        check(shell)
    finally:
        shell.close()


def typed_line(command):
    """The line Shell.run types for a command."""
    return command + '; echo "stato=$?"'


def lines_after_command(rows, command):
    """The rows between the command line Shell.run typed (over as many rows as its length takes on
    the 80 columns: a long path to the program wraps it) and the status line."""
    shown = "$ " + typed_line(command)
    start = next(i for i, row in enumerate(rows) if row.startswith(shown[:80]))
    end = next(i for i, row in enumerate(rows) if STATUS.match(row))
    return rows[start + (len(shown) + 79) // 80:end]


def check_screen_given_back(shell):
    command = f"{e2e.binary()} lettera.txt"
    shell.run(command)
    menu = shell.wait_for("OPERAZIONI POSSIBILI:")
    assert SHELL_LINE not in menu, "the menu has a screen of its own"
    shell.tmux("send-keys", "Escape")
    shell.wait_for("Vuoi veramente finire")
    shell.tmux("send-keys", "S")
    code, rows = shell.status()
    assert code == 0, "\n".join(rows)
    assert rows[1] == SHELL_LINE, "\n".join(rows)
    assert lines_after_command(rows, command) == ["1 file usato."], "\n".join(rows)


def check_error_left_once(shell):
    command = f"{e2e.binary()} nonesiste.txt"
    shell.run(command)
    code, rows = shell.status()
    assert code == 2, "\n".join(rows)
    assert lines_after_command(rows, command) == [
        '!!! ERRORE !!! Non posso usare il file "NONESISTE.TXT": file inesistente.', "0 file usati."], "\n".join(rows)


def check_help_prints_text(shell):
    command = f"{e2e.binary()} --help"
    shell.run(command)
    code, _ = shell.status()
    rows = shell.history()
    assert code == 0 and rows[1] == SHELL_LINE, "\n".join(rows)
    text = lines_after_command(rows, command)
    assert text[0] == "*** ZORVA - Trasforma i Testi DOS v8.1 ***", "\n".join(rows)
    assert "    ZORVA  [NomeFile] [/Globale]  [/Stampa] [/Beep] [/?]" in text, "\n".join(rows)


def check_no_screen(shell, command, named):
    shell.run(command)
    code, rows = shell.status()
    assert code == 1, "\n".join(rows)
    message = " ".join(lines_after_command(rows, command))
    assert message.startswith("zorva: ") and named in message, "\n".join(rows)


def check_interrupt(shell, args, steps, key, status):
    """After the steps (a text to wait for, then what to type), `key` ends the program with
    `status`, the terminal as it was found."""
    shell.run(f'S=$(stty -g); {e2e.binary()} {args}; R=$?; [ "$S" = "$(stty -g)" ] && echo MODI-UGUALI; (exit $R)')
    for shown, typed in steps:
        shell.wait_for(shown)
        if typed:
            shell.tmux("send-keys", "-l", typed)
    shell.tmux("send-keys", key)
    code, rows = shell.status()
    assert code == status, (args, key, "\n".join(rows))
    assert "MODI-UGUALI" in rows and rows[1] == SHELL_LINE, "\n".join(rows)
    assert not any("OPERAZIONI POSSIBILI" in row for row in rows), "\n".join(rows)


def check_suspend_and_resume(shell):
    shell.type_line(f"{e2e.binary()} lettera.txt")
    menu = shell.wait_for("OPERAZIONI POSSIBILI:")
    shell.tmux("send-keys", "C-z")
    rows = shell.wait_for("Stopped")
    assert rows[1] == SHELL_LINE, "the shell's screen while the program is stopped:\n" + "\n".join(rows)
    assert not any("OPERAZIONI POSSIBILI" in row for row in rows), "\n".join(rows)
    shell.run("fg")
    assert shell.wait_for("OPERAZIONI POSSIBILI:") == menu, "the whole screen again"
    shell.tmux("send-keys", "Escape")
    shell.wait_for("Vuoi veramente finire")
    shell.tmux("send-keys", "S")
    code, rows = shell.status()
    assert code == 0 and "1 file usato." in rows, "\n".join(rows)


def check_long_backup(shell, cwd):
    big = os.path.join(cwd, "GRANDE.TXT")
    subprocess.run(["truncate", "-s", "2G", big], check=True)
    try:
        shell.run(f"{e2e.binary()} GRANDE.TXT")
        began = time.monotonic()
        rows = shell.wait_for("Creando il file GRANDE.BAK", timeout=1.0)
        assert not any("OPERAZIONI POSSIBILI" in row for row in rows), "shown while the copy goes on"
        progress = re.compile(r"Creando il file GRANDE\.BAK \d+%")
        rows = shell.wait_until(lambda rows: any(progress.search(row) or "OPERAZIONI POSSIBILI" in row
                                                 for row in rows), "l'avanzamento della copia", timeout=60)
        if not any(progress.search(row) for row in rows):  # a copy done within a second needs none
            assert time.monotonic() - began < 1.5, "\n".join(rows)
        shell.tmux("send-keys", "C-c")
        code, rows = shell.status(timeout=30)
        assert code == 130, "\n".join(rows)
        assert os.path.getsize(big) == 2 << 30
        left = [n for n in os.listdir(cwd) if n.startswith(("GRANDE.BAK", ".zorva-", "$ZORVA$"))]
        assert left in ([], ["GRANDE.BAK"]), left  # a backup finished before the key is whole
        assert not left or os.path.getsize(os.path.join(cwd, "GRANDE.BAK")) == 2 << 30
    finally:
        for name in ("GRANDE.TXT", "GRANDE.BAK"):
            if os.path.exists(os.path.join(cwd, name)):
                os.unlink(os.path.join(cwd, name))


def with_letter(check):
    """A check in a shell whose directory holds the letter, which must come out of it unchanged."""
    def run_in(cwd):
        with open(os.path.join(cwd, "lettera.txt"), "wb") as f:
            f.write(e2e.dos(LETTER))
        in_shell(cwd, check)
        with open(os.path.join(cwd, "lettera.txt"), "rb") as f:
            assert f.read() == e2e.dos(LETTER)
    return run_in


def no_screen_into_a_redirected_output(cwd):
    with_letter(lambda shell: check_no_screen(shell, f"{e2e.binary()} lettera.txt > fuori.txt",
                                              "uscita standard"))(cwd)
    with open(os.path.join(cwd, "fuori.txt"), "rb") as f:
        assert f.read() == b"", "nothing drawn into a redirected output"


def long_backup(cwd):
    with_letter(lambda shell: check_long_backup(shell, cwd))(cwd)
    assert sorted(os.listdir(cwd)) == ["lettera.txt"], os.listdir(cwd)


MENU = ("OPERAZIONI POSSIBILI:", "")
INTERRUPTS = {
    "ctrl_c_at_the_menu": ("lettera.txt", [MENU], "C-c", 130),
    "ctrl_backslash_at_the_menu": ("lettera.txt", [MENU], "C-\\", 131),
    "ctrl_c_in_the_patterns_field": ("", [("Dammi i nomi dei file", "abc"), ("abc", "")], "C-c", 130),
    "ctrl_c_in_the_widths_field": ("lettera.txt", [("OPERAZIONI POSSIBILI:", "Z"), ("Max.Num.Car.", "4")], "C-c",
                                   130),
}

e2e.check(with_letter(check_screen_given_back), name="screen_given_back")
e2e.check(with_letter(check_error_left_once), name="error_left_once")
e2e.check(with_letter(check_help_prints_text), name="help_prints_text")
e2e.check(with_letter(lambda shell: check_no_screen(shell, f"TERM=dumb {e2e.binary()} lettera.txt", "dumb")),
          name="no_screen_on_a_dumb_terminal")
e2e.check(no_screen_into_a_redirected_output)
for _name, (_args, _steps, _key, _status) in INTERRUPTS.items():
    e2e.check(with_letter(lambda shell, a=_args, s=_steps, k=_key, st=_status: check_interrupt(shell, a, s, k, st)),
              name=_name)
e2e.check(with_letter(check_suspend_and_resume), name="suspend_and_resume")
e2e.check(long_backup)


if __name__ == "__main__":
    e2e.run()
