"""The terminal misbehaves: resized to 40x10 and back, closed at a prompt, sent truncated escape
sequences and invalid UTF-8, at the menu, the pattern prompt, a viewer's pause, the print
preview and a field inside an operation. The screen comes back whole, no garbage is typed into a
field or taken for a key, keys typed while the screen cannot be shown do nothing, and a closed
terminal leaves the text whole and no work file. Pasted text is typed only into a field, without
its line ends; at the menu, a question or a pause it does nothing, from a terminal or a script."""
import os
import signal
import subprocess
import time

import zorva_e2e as e2e


def resize(term, columns, rows):
    term.tmux("resize-window", "-x", str(columns), "-y", str(rows))
    time.sleep(0.3)


LONG_TEXT = "".join(f"riga numero {i} della lettera, con qualche parola in più per riempire.\n" for i in range(1, 61))


def garble(term):
    """A sequence cut short, a byte that is no UTF-8 and half a character."""
    term.tmux("send-keys", "-H", "1b", "5b", "31", "3b")  # ESC [ 1 ; and nothing more
    time.sleep(0.2)
    term.tmux("send-keys", "-H", "ff", "c3")
    time.sleep(0.3)


def paste_text(term, text):
    """Pastes `text` as the terminal pastes for a program that asked for bracketed pastes (tmux
    sends each line end as a carriage return)."""
    term.tmux("set-buffer", text)
    term.tmux("paste-buffer", "-p")
    time.sleep(0.5)  # the program reads it at the pace of its key loop


def hang_up(term):
    """Closes the terminal under the program; returns its exit status."""
    pane_pid = int(term.tmux("display", "-p", "#{pane_pid}").strip())
    zorva = subprocess.run(["pgrep", "-P", str(pane_pid)], capture_output=True, text=True).stdout.split()
    for pid in zorva:
        os.kill(int(pid), signal.SIGHUP)
    return term.exit_status()


def survives_resize_and_garbage(term, shown):
    """The screen showing `shown` is the same after a resize to 40x10 and back and after garbage."""
    before = term.wait_for(shown)
    resize(term, 40, 10)
    resize(term, 80, 25)
    after = term.wait_for(shown)
    assert after == before, "\n".join(after)
    garble(term)
    assert term.screen() == before, "\n".join(term.screen())


@e2e.check
def viewer_and_preview(cwd):
    """The viewer's pause and the print preview keep their screen; the terminal is closed in the
    print menu, whose work files go with the program."""
    with open(os.path.join(cwd, "lunga.txt"), "wb") as f:
        f.write(e2e.dos(LONG_TEXT))
    term = e2e.Tmux(["lunga.txt"], cwd)
    try:
        term.wait_for("OPERAZIONI POSSIBILI:")
        term.keys("V")
        survives_resize_and_garbage(term, "[PAUSA...UN TASTO per continuare")
        term.keys("Space")
        term.wait_for("riga numero 40 della lettera")
        term.keys("Escape")
        term.wait_for("SCORRIMENTO INTERROTTO")
        term.keys("Space")
        term.wait_for("[Fatto, Premi un Tasto]")
        term.keys("Space")
        term.wait_for("OPERAZIONI POSSIBILI:")
        term.keys("S")
        term.wait_for("Numero di righe per pagina")
        for _ in range(9):  # every setting as proposed
            term.keys("Enter")
        term.wait_for("MENU` DI STAMPA")
        term.keys("A")
        survives_resize_and_garbage(term, "[ANTEPRIMA:")
        term.keys("Escape")
        term.wait_for("MENU` DI STAMPA")
        assert os.path.exists(os.path.join(cwd, "$ZORVA$1.TMP"))
        assert hang_up(term) == 128 + signal.SIGHUP
    finally:
        term.close()
    with open(os.path.join(cwd, "lunga.txt"), "rb") as f:
        assert f.read() == e2e.dos(LONG_TEXT)
    assert not [n for n in os.listdir(cwd) if n.startswith("$ZORVA$")], os.listdir(cwd)


@e2e.check
def field_in_an_operation(cwd):
    """The width asked by 'Z' gets only the digits typed around a resize and garbage."""
    with open(os.path.join(cwd, "lunga.txt"), "wb") as f:
        f.write(e2e.dos(LONG_TEXT))
    term = e2e.Tmux(["lunga.txt"], cwd)
    try:
        term.wait_for("OPERAZIONI POSSIBILI:")
        term.keys("Z")
        term.wait_for("Max.Num.Car. (tra 1 e 255) = 80")
        term.literal("4")
        garble(term)
        resize(term, 40, 10)
        term.wait_for("80x25")
        term.literal("9")  # unseen: dropped
        time.sleep(0.3)
        resize(term, 80, 25)
        term.literal("0")
        rows = term.wait_for("Max.Num.Car.")
        field_row = next(r for r in rows if "Max.Num.Car." in r)
        assert field_row.rstrip().endswith("= 40"), field_row
        term.keys("Enter")
        term.wait_for("spazio")
        term.keys("N")
        term.wait_for("[Fatto, Premi un Tasto]")
        term.keys("Space")
        term.wait_for("OPERAZIONI POSSIBILI:")
        assert term.leave_menu() == 0
    finally:
        term.close()
    with open(os.path.join(cwd, "lunga.txt"), "rb") as f:
        rows = f.read().split(b"\r\n")
    widest = max(len(r) for r in rows)
    assert 30 < widest <= 40, widest  # cut at a space before column 40


LETTER = e2e.dos("Cara Anna,\nciao.\n")


def write_letter(cwd):
    with open(os.path.join(cwd, "lettera.txt"), "wb") as f:
        f.write(LETTER)


@e2e.check
def menu_in_a_terminal_too_small(cwd):
    """The menu survives a terminal too small to show it, and a key typed then does nothing."""
    write_letter(cwd)
    term = e2e.Tmux(["lettera.txt"], cwd)
    try:
        before = term.wait_for("OPERAZIONI POSSIBILI:")
        resize(term, 40, 10)
        small = "\n".join(term.screen()[:10])
        assert "80x25" in small, small
        term.literal("2")
        time.sleep(0.3)
        resize(term, 80, 25)
        after = term.wait_for("OPERAZIONI POSSIBILI:")
        assert after == before, "\n".join(after)
        assert term.leave_menu() == 0
    finally:
        term.close()
    with open(os.path.join(cwd, "lettera.txt"), "rb") as f:
        assert f.read() == LETTER


@e2e.check
def pattern_prompt_and_a_terminal_closed_at_a_prompt(cwd):
    """Truncated sequences and invalid UTF-8 type nothing; a resize in the middle of typing keeps
    the field. Then the terminal is closed at a prompt: the program ends, the file untouched."""
    write_letter(cwd)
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
        term.keys("Escape")
        term.wait_for("Vuoi veramente finire")
        assert hang_up(term) == 128 + signal.SIGHUP
    finally:
        term.close()
    with open(os.path.join(cwd, "lettera.txt"), "rb") as f:
        assert f.read() == LETTER
    assert not os.path.exists(os.path.join(cwd, "$ZORVA$1.TMP"))


@e2e.check
def paste(cwd):
    """A paste with line ends among its letters: nothing at the menu, the ESC question and both
    pauses; at the pattern prompt its characters are typed and its line end does not submit."""
    write_letter(cwd)
    term = e2e.Tmux([], cwd)
    try:
        term.wait_for("Dammi i nomi dei file")
        paste_text(term, "lett\nera.txt")
        rows = term.wait_for("lettera.txt")
        prompt_row = next(r for r in rows if "Dammi i nomi" in r)
        assert prompt_row.rstrip().endswith("lettera.txt"), prompt_row
        assert not any("OPERAZIONI POSSIBILI:" in r for r in rows), "\n".join(rows)
        term.keys("Enter")
        menu = term.wait_for("OPERAZIONI POSSIBILI:")
        paste_text(term, "x2\nZ\n1")
        assert term.screen() == menu, "\n".join(term.screen())
        term.keys("Escape")
        question = term.wait_for("Vuoi veramente finire")
        paste_text(term, "S\n")
        assert term.screen() == question, "\n".join(term.screen())
        term.keys("N")
        term.wait_for("OPERAZIONI POSSIBILI:")
        term.keys("0")  # the information text, then the closing pause
        for pause in ("Premere un tasto per continuare", "[Fatto, Premi un Tasto]"):
            shown = term.wait_for(pause)
            paste_text(term, "2\n")
            assert term.screen() == shown, "\n".join(term.screen())
            term.keys("Space")
        term.wait_for("OPERAZIONI POSSIBILI:")
        assert term.leave_menu() == 0
    finally:
        term.close()
    with open(os.path.join(cwd, "lettera.txt"), "rb") as f:
        assert f.read() == LETTER

    # A script's paste is decoded the same way: the menu drops it, ESC S leaves.
    code, screen, _ = e2e.piped(["lettera.txt"], b"\x1b[200~2\r\x1b[201~\x1bS", cwd)
    assert code == 0, screen
    with open(os.path.join(cwd, "lettera.txt"), "rb") as f:
        assert f.read() == LETTER


if __name__ == "__main__":
    e2e.run()
