#!/usr/bin/env python3
"""Undoing an operation in a real terminal: '2' upper-cases a file, 'A' shows its backup page by
page with 'V' and restores it with 'S'; the file is back with its old content and date.

Usage: test_restore.py ZORVA_BINARY
Exit status 77 (skipped) when tmux is missing or the program does not run in a terminal.
"""
import os

import zorva_e2e as e2e

OLD_TIME_NS = 1234567890123456789
LINES = [f"riga numero {i} del testo" for i in range(1, 31)]  # more than one screenful


@e2e.check
def upper_case_undone_from_the_backup(work):
    name = os.path.join(work, "lettera.txt")
    original = e2e.dos("\n".join(LINES) + "\n")
    with open(name, "wb") as f:
        f.write(original)
    os.utime(name, ns=(OLD_TIME_NS, OLD_TIME_NS))
    session = e2e.Tmux(["lettera.txt"], work)
    try:
        session.wait_for_menu()
        session.literal("2")
        session.wait_for("Fatto, Premi un Tasto")
        with open(name, "rb") as f:
            assert f.read() == original.upper(), "il file non è stato portato in maiuscolo"
        session.keys("Space")
        session.wait_for_menu()

        session.literal("a")
        session.wait_for('Sostituisco "lettera.txt" con "lettera.BAK" ?')
        session.literal("v")
        rows = session.wait_for("PAUSA")
        assert "riga numero 20 del testo" in rows, "\n".join(rows)  # the backup, not the file
        assert not any("riga numero 21" in row for row in rows), "\n".join(rows)
        session.keys("Space")
        rows = session.wait_for("FINE DEL FILE")
        assert "riga numero 30 del testo" in rows, "\n".join(rows)
        session.keys("Space")
        # The first question has scrolled away under the backup's lines: this one is asked anew.
        session.wait_for('Sostituisco "lettera.txt" con "lettera.BAK" ?')
        session.literal("s")
        session.wait_for("Fatto, Premi un Tasto")

        with open(name, "rb") as f:
            assert f.read() == original, "il contenuto non è tornato quello di prima"
        assert os.stat(name).st_mtime_ns == OLD_TIME_NS, "la data del file non è quella di prima"

        session.keys("Space")
        session.wait_for_menu()
        session.keys("Escape")
        session.wait_for("Vuoi veramente finire")
        session.literal("s")
        assert session.exit_status() == 0
    finally:
        session.close()


if __name__ == "__main__":
    e2e.run()
