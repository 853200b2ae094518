#!/usr/bin/env python3
"""The manual pages: they render without a warning, and they name every key of the real menu.

The keys and labels are read from the menu screen of the program itself (piped mode, stopped
at the menu), so a key added or a label changed shows up here until both pages follow.

Usage: test_manual.py PATH/zorva
"""
import os
import re
import shutil
import subprocess
import tempfile
from pathlib import Path

import zorva_e2e as e2e

SOURCE_DIR = Path(__file__).resolve().parents[2]
PAGES = [SOURCE_DIR / "man" / "zorva.1", SOURCE_DIR / "man" / "it" / "zorva.1"]
MENU_ENTRY = re.compile(r"\[(.)\] (\S+(?: \S+)*)")  # "[Z] Imposta N Caratteri per Riga"


def check_renders_cleanly(page):
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    done = subprocess.run(["man", "--warnings", "-l", str(page)], env=env, capture_output=True, text=True)
    assert done.returncode == 0 and done.stderr == "", f"{page}:\n{done.stderr}"
    assert "ZORVA" in done.stdout


def menu_entries():
    """{key: label} from the menu as the program shows it, blanks inside labels collapsed."""
    with tempfile.TemporaryDirectory(prefix="zorva-man-") as work:
        Path(work, "nota.txt").write_bytes(e2e.dos("prova\n"))
        code, screen, err = e2e.piped(["nota.txt"], b"", work)
    assert code == 3 and "OPERAZIONI POSSIBILI:" in screen, f"uscita {code}\n{screen}\n{err}"
    return entries_of_screen(screen)


def entries_of_screen(screen):
    entries = {}
    for row in screen.splitlines():
        # The right-hand column starts at column 42.
        for part in (row[:40], row[40:]):
            m = MENU_ENTRY.search(" ".join(part.split()))
            if m:
                entries[m.group(1)] = m.group(2)
    assert len(entries) >= 24, entries  # the 24 keys besides ESC
    return entries


def check_names_every_key(page, entries):
    source = page.read_text(encoding="utf-8")
    for key, label in entries.items():
        # Each key is an item: ".B key" and then the label as it stands in the menu.
        item = re.compile(r"^\.B " + re.escape(key) + r"\n\.I " + re.escape(label).replace(r"\ ", r"\s+") + "$",
                          re.MULTILINE)
        assert item.search(source), f"{page}: manca il tasto {key} ({label!r})"
    assert re.search(r"^\.B ESC$", source, re.MULTILINE), f"{page}: manca il tasto ESC"


def main():
    entries = menu_entries()
    for page in PAGES:
        check_names_every_key(page, entries)
        if shutil.which("man"):
            check_renders_cleanly(page)
        else:
            print("SALTATO: man non installato (pacchetto man-db), resa delle pagine non controllata")
    print("manuale: tutto a posto")


if __name__ == "__main__":
    main()
