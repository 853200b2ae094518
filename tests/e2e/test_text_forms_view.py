#!/usr/bin/env python3
"""A UTF-8 text of line feeds shown with 'V' in a real terminal: its accented letters appear as
themselves and a character code page 437 lacks as one small square, each line on its own row.

Usage: test_text_forms_view.py ZORVA_BINARY
Exit status 77 (skipped) when tmux is missing or the program does not run in a terminal.
"""
import os

import zorva_e2e as e2e

LINES = ["perché no?", "la città è bella", "costa 5 € al chilo", "fine"]


@e2e.check
def utf8_text_shows_its_own_characters(work):
    with open(os.path.join(work, "testo.txt"), "wb") as f:
        f.write(("\n".join(LINES) + "\n").encode("utf-8"))
    session = e2e.Tmux(["testo.txt"], work)
    try:
        session.wait_for_menu()
        session.literal("v")
        rows = session.wait_for("FINE DEL FILE")
        heading = rows.index("CONTENUTO DEL FILE:")
        shown = [row.rstrip() for row in rows[heading + 2:heading + 2 + len(LINES)]]
        assert shown == ["perché no?", "la città è bella", "costa 5 ■ al chilo", "fine"], "\n".join(rows)
        assert sum(row.count("■") for row in rows) == 1, "\n".join(rows)
        session.keys("Space")
        session.wait_for("Fatto, Premi un Tasto")
        session.keys("Space")
        session.wait_for_menu()
        assert session.leave_menu() == 0
    finally:
        session.close()


if __name__ == "__main__":
    e2e.run()
