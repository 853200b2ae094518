"""Word search 'P' in a real terminal, the record shown on the screen: the dialog of word groups,
the word typed in small letters, an empty report name; the file stays as it was."""
import os

import zorva_e2e as e2e

TEXT = e2e.dos("Primo rigo.\nLa Casa bianca,\nuna CASA e un'altra casa.\nperché no\n")


@e2e.check
def record_on_the_screen(cwd):
    path = os.path.join(cwd, "testo.txt")
    with open(path, "wb") as f:
        f.write(TEXT)
    term = e2e.Tmux(["testo.txt"], cwd)
    try:
        term.wait_for("OPERAZIONI POSSIBILI:")
        term.keys("p")
        rows = term.wait_for("Vuoi che siano validi i seguenti insiemi?")
        assert any("[Sì/No; INVIO=Sì)" in r for r in rows), rows
        for _ in range(4):
            term.keys("Enter")
        term.wait_for("introdurli come stringa")
        term.keys("Enter")
        term.wait_for("Dammi la parola da cercare:")
        term.literal("casa")
        term.keys("Enter")
        term.wait_for("Nome del file su cui stampare")
        term.keys("Enter")
        rows = term.wait_for("[Fatto, Premi un Tasto]")
        record = next(i for i, r in enumerate(rows) if r.startswith("La parola"))
        assert rows[record].rstrip() == 'La parola "Casa" in "testo.txt" si Trova alle RIGHE:', rows[record]
        assert rows[record + 1].rstrip() == "    2,     3,     3.", rows[record + 1]
        assert not any("PAROLE" in r for r in rows), rows  # no counters when the report is the screen
        term.keys("Space")
        term.wait_for("OPERAZIONI POSSIBILI:")
        assert term.leave_menu() == 0
    finally:
        term.close()
    with open(path, "rb") as f:
        assert f.read() == TEXT
    assert sorted(n for n in os.listdir(cwd) if not n.startswith(".")) == ["testo.BAK", "testo.txt"]


if __name__ == "__main__":
    e2e.run()
