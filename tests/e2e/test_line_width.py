"""'Z' in a real terminal: the width question refuses 0, the question on spaces, the file re-cut."""
import os

import zorva_e2e as e2e

BEFORE = e2e.dos("uno due tre quattro\nabcdefghijklm\nabcdefghij\n")
AFTER = e2e.dos("uno due\ntre\nquattro\nabcdefghij\nklm\nabcdefghij\n")


@e2e.check
def width_asked_and_the_text_recut(cwd):
    path = os.path.join(cwd, "testo.txt")
    with open(path, "wb") as f:
        f.write(BEFORE)
    term = e2e.Tmux(["testo.txt"], cwd)
    try:
        term.wait_for("OPERAZIONI POSSIBILI:")
        term.keys("z")
        rows = term.wait_for("Max.Num.Car. (tra 1 e 255) = 80")
        assert rows[20] == "Dammi il numero massimo di caratteri da mettere in ogni riga:", rows[20]
        coloured = term.screen_colours()
        assert e2e.colour_of(coloured[20], "numero massimo") != e2e.colour_of(coloured[20], "Dammi il")
        # 0 is refused and the field offered again; the width typed then is taken.
        term.literal("0")
        term.keys("Enter")
        term.literal("10")
        term.keys("Enter")
        rows = term.wait_for("durante il taglio?")
        assert rows[21].rstrip() == "  Max.Num.Car. (tra 1 e 255) = 10", rows[21]
        assert rows[22].rstrip() == 'Vanno preservati i caratteri "spazio" durante il taglio?  [S/N]?', rows[22]
        term.keys("n")
        term.wait_for("[Fatto, Premi un Tasto]")
        term.keys("Space")
        term.wait_for("OPERAZIONI POSSIBILI:")
        assert term.leave_menu() == 0
    finally:
        term.close()
    with open(path, "rb") as f:
        assert f.read() == AFTER
    assert not os.path.exists(os.path.join(cwd, "$ZORVA$1.TMP"))


if __name__ == "__main__":
    e2e.run()
