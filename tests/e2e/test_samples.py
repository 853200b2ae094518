#!/usr/bin/env python3
"""The sample files that `scripts/run` opens: made again by their generator, byte for byte, and
in the DOS form the program expects (code page 437, every line ended by CR LF).

Usage: test_samples.py PATH/zorva   (the program is not needed)
"""
import re
import subprocess
import sys
from pathlib import Path

import zorva_e2e as e2e

SAMPLES = Path(__file__).resolve().parents[2] / "samples"
NAMES = ["LETTERA.TXT", "PAGINA.HTM"]


@e2e.check
def made_again_by_their_generator(out):
    names = sorted(p.name for p in SAMPLES.iterdir() if p.suffix in (".TXT", ".HTM"))
    assert names == NAMES, names
    subprocess.run([sys.executable, str(SAMPLES / "make_samples.py"), out], check=True)
    made = sorted(p.name for p in Path(out).iterdir())
    assert made == names, f"il generatore scrive {made}, nel progetto ci sono {names}"
    for name in names:
        assert (Path(out) / name).read_bytes() == (SAMPLES / name).read_bytes(), \
            f"{name} non è quello che scrive make_samples.py: rigenerarlo"


@e2e.check
def in_dos_form(_):
    for name in NAMES:
        data = (SAMPLES / name).read_bytes()
        assert data.endswith(b"\r\n"), f"{name}: l'ultima riga non finisce con CR LF"
        assert not re.search(rb"\r(?!\n)|(?<!\r)\n", data), f"{name}: CR o LF senza l'altro"
        assert b"\x1a" not in data, f"{name}: contiene un Ctrl-Z"


@e2e.check
def letter_and_page_show_what_they_are_for(_):
    letter, page = (SAMPLES / "LETTERA.TXT").read_bytes(), (SAMPLES / "PAGINA.HTM").read_bytes()
    # The letter shows accented letters in code page 437 (è is 0x8A) and a table laid out with tabs.
    assert b"\x8a" in letter and b"\t" in letter, "LETTERA.TXT senza lettere accentate o tabulazioni"
    # The page writes its accents as entities, as HTML does.
    assert max(page) < 0x80 and b"&egrave;" in page, "PAGINA.HTM deve usare le entità per gli accenti"


if __name__ == "__main__":
    e2e.run()
