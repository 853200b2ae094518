#!/usr/bin/env python3
"""Printing in a real terminal: 'S' with its questions, the preview moved with cursor keys, a
print run to a file with its pause, and the way out; the file gets exactly the formatted pages
and no work file is left.

Usage: test_print.py ZORVA_BINARY   (exit status 77 when tmux is missing or the program does not
run in a terminal yet)
"""
import os
from pathlib import Path

import zorva_e2e
from zorva_e2e import Tmux

ROWS = [f"Riga {i} della lettera, già scritta perché sia stampata." for i in range(1, 101)]
NUMBER_ROW = " " * 38 + "  {}"


def expected_print():
    """64-row pages, the 64th holding the page number; the last page filled up to its number."""
    rows = ROWS[:63] + [NUMBER_ROW.format(1)] + ROWS[63:] + [""] * 26 + [NUMBER_ROW.format(2)]
    return zorva_e2e.dos("".join(row + "\n" for row in rows))


def at_print_menu(rows):
    return rows[24].startswith(">>") and any("MENU` DI STAMPA" in r for r in rows)


def answer(tmux, question, *keys):
    tmux.wait_for(question)
    for key in keys:
        tmux.keys(key)


@zorva_e2e.check
def preview_print_and_the_way_out(work):
    _, screen, _ = zorva_e2e.piped(["--version"], b"", work)
    if "ZORVA" not in screen:
        zorva_e2e.skip("il programma non gira ancora nel terminale")
    Path(work, "lettera.txt").write_bytes(zorva_e2e.dos("\n".join(ROWS) + "\n"))

    tmux = Tmux(["lettera.txt"], work)
    try:
        tmux.wait_for("OPERAZIONI POSSIBILI")
        tmux.keys("S")
        for question in ("righe per pagina", "caratteri per riga", "taglio linee lunghe",
                         "a fondo pagina", "ultimo foglio", "linee da sole"):
            answer(tmux, question, "Enter")
        tmux.wait_for("file su cui stampare")
        tmux.literal("stampa.txt")
        tmux.keys("Enter")
        answer(tmux, "prima di ogni linea", "Enter")
        answer(tmux, "dopo ogni linea", "Enter")
        rows = tmux.wait_until(at_print_menu, "il menù di stampa")
        assert any("Stampa su <STAMPA.TXT: file>" in r for r in rows), "\n".join(rows)
        assert any("2 pagine; 128 righe totali" in r for r in rows), "\n".join(rows)

        tmux.keys("A")
        rows = tmux.wait_for("ANTEPRIMA")
        assert rows[0].startswith("PAG.  1 Riga 1 della lettera"), rows[0]
        assert rows[1].startswith("      2 Riga 2 "), rows[1]
        tmux.keys("PageDown")
        tmux.wait_until(lambda r: r[0].startswith("     23 Riga 23 "), "PgDn")
        tmux.keys("Down")
        tmux.wait_until(lambda r: r[0].startswith("     24 Riga 24 "), "Down")
        tmux.keys("End")
        rows = tmux.wait_until(lambda r: r[0].startswith("     64 "), "End")
        assert rows[0].rstrip().endswith(" 2"), rows[0]
        assert rows[1].startswith("        ---------1---------2"), rows[1]
        tmux.keys("Home")
        tmux.keys("Right")
        tmux.wait_until(lambda r: r[0].startswith("AG.  1 Riga 1 "), "Home, Right")
        tmux.keys("Escape")
        tmux.wait_until(at_print_menu, "il menù dopo l'anteprima")

        tmux.keys("S")
        tmux.wait_for("per iniziare")
        tmux.keys("Space")
        tmux.wait_for("PAUSA")
        tmux.keys("Space")
        tmux.wait_until(lambda r: at_print_menu(r) and any("Stampando la pagina 2" in x for x in r),
                   "la fine della stampa")
        tmux.keys("Escape")
        tmux.wait_for("Fatto")
        tmux.keys("Space")
        tmux.wait_for("OPERAZIONI POSSIBILI")
        tmux.keys("Escape")
        tmux.wait_for("Vuoi veramente finire")
        tmux.keys("S")
        status = tmux.exit_status()
        assert status == 0, f"exit status {status}"
    finally:
        tmux.close()

    printed = Path(work, "STAMPA.TXT").read_bytes()
    assert printed == expected_print(), f"stampato:\n{printed!r}"
    leftovers = [n for n in os.listdir(work) if n.upper().startswith("$ZORVA$")]
    assert not leftovers, f"file di lavoro rimasti: {leftovers}"


if __name__ == "__main__":
    zorva_e2e.run()
