"""The road of one request: zorva lettera.txt, '2', the pause, ESC, S, in tmux and in piped mode."""
import os

import zorva_e2e as e2e

LETTER = e2e.dos("Cara Anna,\nti scrivo perché è tardi.\n")
OLD_TIME = 1_000_000_000.25


def make_letter(cwd):
    path = os.path.join(cwd, "lettera.txt")
    with open(path, "wb") as f:
        f.write(LETTER)
    os.utime(path, (OLD_TIME, OLD_TIME))
    return path


def check_files(cwd):
    path = os.path.join(cwd, "lettera.txt")
    with open(path, "rb") as f:
        assert f.read() == LETTER.upper()  # only a-z change: é (0x82) stays
    assert os.stat(path).st_mtime == OLD_TIME
    backup = os.path.join(cwd, "lettera.BAK")
    with open(backup, "rb") as f:
        assert f.read() == LETTER
    assert os.stat(backup).st_mtime == OLD_TIME
    assert not os.path.exists(os.path.join(cwd, "$ZORVA$1.TMP"))


@e2e.check
def in_a_terminal(cwd):
    make_letter(cwd)
    term = e2e.Tmux(["lettera.txt"], cwd)
    try:
        rows = term.wait_for("OPERAZIONI POSSIBILI:")
        assert "File di Testo: lettera.txt" in rows[1], rows[1]
        assert "[2] Tutto in Maiuscolo" in rows[5], rows[5]
        coloured = term.screen_colours()
        # Every row in its own colour while choosing.
        assert e2e.colour_of(coloured[5], "[2] Tutto") == e2e.colour_of(coloured[4], "[1] Tutto")
        term.keys("2")
        rows = term.wait_for("[Fatto, Premi un Tasto]")
        assert "ESEGUENDO L'OPERAZIONE:" in rows[2], rows[2]
        coloured = term.screen_colours()
        # Only the chosen row keeps its colour; the others are dimmed.
        assert e2e.colour_of(coloured[5], "[2] Tutto") != e2e.colour_of(coloured[4], "[1] Tutto")
        term.keys("Space")
        term.wait_for("OPERAZIONI POSSIBILI:")
        assert term.leave_menu() == 0
        assert any("1 file usato." in r for r in term.screen()), term.screen()
    finally:
        term.close()
    check_files(cwd)


@e2e.check
def piped_to_the_end(cwd):
    make_letter(cwd)
    code, screen, _ = e2e.piped(["lettera.txt"], b"2 \x1bS", cwd)
    assert code == 0, (code, screen)
    assert "1 file usato." in screen, screen
    check_files(cwd)


@e2e.check
def piped_keys_that_stop_at_a_prompt(cwd):
    """The screen of that prompt, exit code 3, files whole."""
    make_letter(cwd)
    code, screen, err = e2e.piped(["lettera.txt"], b"2", cwd)
    assert code == 3, code
    assert "[Fatto, Premi un Tasto]" in screen, screen
    assert err.strip(), "a line on standard error"
    check_files(cwd)


if __name__ == "__main__":
    e2e.run()
