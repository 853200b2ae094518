#!/usr/bin/env python3
"""The real program in tmux: 'H' turns a small page into text with the command file shipped beside
the program; 'R' scrambles a letter into its ".CRT" and 'T' on that file gives the letter back in
a ".DCR", the sums shown by the two runs agreeing.

Usage: test_html_scramble.py ZORVA_BINARY   (exit 77 when tmux is missing, or when the program
built is still the bare skeleton that shows no screen)
"""
import os
import re

from zorva_e2e import Tmux, check, dos, piped, run, skip

MENU = "OPERAZIONI POSSIBILI:"
PAUSE = "Premi un Tasto"


def run_operation(cwd, file, keys_and_waits):
    """Starts the program on `file`, types each key after its text has appeared, and leaves the
    file with ESC and S; returns the screen shown at the closing pause."""
    tmux = Tmux([file], cwd)
    try:
        tmux.wait_for(MENU)
        for key, wait in keys_and_waits:
            tmux.keys(key)
            screen = tmux.wait_for(wait)
        tmux.keys("Space")
        tmux.wait_for(MENU)
        assert tmux.leave_menu() == 0, "uscita non nulla"
        return screen
    finally:
        tmux.close()


def sums(screen, labels):
    found = []
    for label in labels:
        rows = [row for row in screen if row.startswith(label)]
        assert rows, f"manca {label!r}:\n" + "\n".join(screen)
        found.append(int(re.match(re.escape(label) + r"(-?\d+)$", rows[0].rstrip()).group(1)))
    return found


def needs_a_screen(cwd):
    """A build whose program is still the bare skeleton (no terminal layer) shows no screen at all."""
    _, screen, _ = piped(["--version"], b"", cwd)
    if "ZORVA" not in screen:
        skip("il programma non mostra ancora lo schermo")


@check
def html_page(cwd):
    needs_a_screen(cwd)
    page = ("<html><head><title>Prova</title></head><body>\n"
            "<h1>Caff&egrave; &amp; t&egrave;</h1>\n"
            "<p>Tom & Jerry</p>\n<p><b>perch&eacute;</b> &laquo;no&raquo;</p>\n"
            "</body></html>\n")
    with open(os.path.join(cwd, "pagina.htm"), "wb") as out:
        out.write(dos(page))
    screen = run_operation(cwd, "pagina.htm", [("H", PAUSE)])
    assert any("comandi caricati." in row for row in screen), "\n".join(screen)
    with open(os.path.join(cwd, "pagina.htm"), "rb") as f:
        assert f.read() == dos("Prova\nCaffè & tè\nTom & Jerry\nperché «no»\n\n")


@check
def scramble_and_back(cwd):
    needs_a_screen(cwd)
    letter = "Caro Mario,\nti scrivo perché la città è bella.\n\nA presto, Anna"
    with open(os.path.join(cwd, "lettera.txt"), "wb") as out:
        out.write(dos(letter))
    keys = [("R", "Scegli il metodo"), ("3", "applicato"), ("L", PAUSE)]
    read, written = sums(run_operation(cwd, "lettera.txt", keys),
                         ["CRC file ORIGINALE.......", "CRC file CRITTOGRAFATO..."])
    assert os.path.exists(os.path.join(cwd, "lettera.CRT"))
    keys = [("T", "Scegli il metodo"), ("3", "applicato"), ("L", PAUSE)]
    back_read, back_written = sums(run_operation(cwd, "lettera.CRT", keys),
                                   ["CRC file CRITTOGRAFATO.....", "CRC file DECRITTOGRAFATO..."])
    assert (back_read, back_written) == (written, read), (read, written, back_read, back_written)
    with open(os.path.join(cwd, "lettera.DCR"), "rb") as f:
        assert f.read() == dos(letter + "\n")  # line mode ends the last line


if __name__ == "__main__":
    run()
