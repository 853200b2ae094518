"""The terminal misbehaves: resized to 40x10 and back, closed at a prompt, sent truncated escape
sequences and invalid UTF-8. The screen comes back whole and no garbage is typed into a field."""
import os
import signal
import subprocess
import time

import zorva_e2e as e2e


def resize(term, columns, rows):
    term.tmux("resize-window", "-x", str(columns), "-y", str(rows))
    time.sleep(0.3)


def main():
    cwd = e2e.scratch_dir()
    with open(os.path.join(cwd, "lettera.txt"), "wb") as f:
        f.write(e2e.dos("Cara Anna,\nciao.\n"))

    # The menu survives a terminal too small to show it.
    term = e2e.Tmux(["lettera.txt"], cwd)
    try:
        before = term.wait_for("OPERAZIONI POSSIBILI:")
        resize(term, 40, 10)
        small = "\n".join(term.screen()[:10])
        assert "80x25" in small, small
        resize(term, 80, 25)
        after = term.wait_for("OPERAZIONI POSSIBILI:")
        assert after == before, "\n".join(after)
        term.keys("Escape")
        term.wait_for("Vuoi veramente finire")
        term.keys("S")
        assert term.exit_status() == 0
    finally:
        term.close()

    # The pattern prompt: truncated sequences and invalid UTF-8 type nothing; a resize in the
    # middle of typing keeps the field.
    term = e2e.Tmux([], cwd)
    try:
        term.wait_for("Dammi i nomi dei file")
        term.literal("lett")
        term.tmux("send-keys", "-H", "1b", "5b", "31", "3b")  # ESC [ 1 ; and nothing more
        time.sleep(0.2)
        term.tmux("send-keys", "-H", "ff", "c3")  # not UTF-8, and half a character
        time.sleep(0.2)
        term.tmux("send-keys", "-H", "28")  # '(' completes nothing typed before it
        term.tmux("send-keys", "BSpace")
        resize(term, 40, 10)
        resize(term, 80, 25)
        term.literal("era.txt")
        rows = term.wait_for("lettera.txt")
        prompt_row = next(r for r in rows if "Dammi i nomi" in r)
        assert prompt_row.rstrip().endswith("lettera.txt"), prompt_row
        term.keys("Enter")
        term.wait_for("OPERAZIONI POSSIBILI:")
        # The terminal is closed at a prompt: the program ends, the file untouched.
        term.keys("Escape")
        term.wait_for("Vuoi veramente finire")
        pane_pid = int(term.tmux("display", "-p", "#{pane_pid}").strip())
        zorva = subprocess.run(["pgrep", "-P", str(pane_pid)], capture_output=True, text=True).stdout.split()
        for pid in zorva:
            os.kill(int(pid), signal.SIGHUP)
        status = term.exit_status()
        assert status == 128 + signal.SIGHUP, (status, zorva)
    finally:
        term.close()
    with open(os.path.join(cwd, "lettera.txt"), "rb") as f:
        assert f.read() == e2e.dos("Cara Anna,\nciao.\n")
    assert not os.path.exists(os.path.join(cwd, "$ZORVA$1.TMP"))


if __name__ == "__main__":
    main()
