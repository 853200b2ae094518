#!/usr/bin/env python3
"""UTF-8 file names in a real terminal: "perch?.txt" selects "perché.txt", which the menu shows by
its characters and whose backup is "perché.BAK"; a report name typed with "ò" (the terminal sends
UTF-8) names a file whose name on disk is UTF-8.

Usage: test_utf8_names.py ZORVA_BINARY
Exit status 77 (skipped) when tmux is missing.
"""
import os

import zorva_e2e as e2e

TEXT = e2e.dos("una riga del testo\n")


@e2e.check
def names_shown_by_their_characters_and_typed_as_utf8(cwd):
    name = "perché.txt"
    with open(os.path.join(cwd, name), "wb") as f:
        f.write(TEXT)
    term = e2e.Tmux(["perch?.txt"], cwd)
    try:
        rows = term.wait_for("OPERAZIONI POSSIBILI:")
        assert "File di Testo: perché.txt" in rows[1], rows[1]
        with open(os.path.join(cwd, "perché.BAK"), "rb") as f:
            assert f.read() == TEXT, "la copia di sicurezza non è quella del testo"

        search = e2e.operation("word_search")
        answers = search.answers(to="")  # up to the report's name, which is typed below
        term.literal(answers[:-1])
        term.wait_for("file su cui stampare")
        term.literal("però.txt")
        rows = term.wait_for("però.txt")
        term.keys("Enter")
        term.wait_for("[Fatto, Premi un Tasto]")
        term.keys("Space")
        term.wait_for("OPERAZIONI POSSIBILI:")
        assert term.leave_menu() == 0
    finally:
        term.close()
    names = os.listdir(os.fsencode(cwd))
    assert "PERò.TXT".encode("utf-8") in names, names
    with open(os.path.join(cwd, "PERò.TXT"), "rb") as f:
        assert f.read(), "il rapporto è vuoto"


if __name__ == "__main__":
    e2e.run()
