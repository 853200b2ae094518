#!/usr/bin/env python3
"""The manual pages: they render without a warning, and they name every key of the real menu.

The keys and labels are read from the menu screen of the program itself (piped mode, stopped
at the menu), so a key added or a label changed shows up here until both pages follow.

Usage: test_manual.py PATH/zorva
"""
import functools
import os
import re
import shutil
import subprocess
from pathlib import Path

import zorva_e2e as e2e

SOURCE_DIR = Path(__file__).resolve().parents[2]
PAGES = [SOURCE_DIR / "man" / "zorva.1", SOURCE_DIR / "man" / "it" / "zorva.1"]
MENU_ENTRY = re.compile(r"\[(.)\] (\S+(?: \S+)*)")  # "[Z] Imposta N Caratteri per Riga"


def renders_cleanly(page, cwd):
    if not shutil.which("man"):
        e2e.skip("man non installato (pacchetto man-db), resa delle pagine non controllata")
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    done = subprocess.run(["man", "--warnings", "-l", str(page)], env=env, capture_output=True, text=True)
    assert done.returncode == 0 and done.stderr == "", f"{page}:\n{done.stderr}"
    assert "ZORVA" in done.stdout


def menu_entries(cwd):
    """{key: label} from the menu as the program shows it, blanks inside labels collapsed."""
    Path(cwd, "nota.txt").write_bytes(e2e.dos("prova\n"))
    code, screen, err = e2e.piped(["nota.txt"], b"", cwd)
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


def names_every_key(page, cwd):
    entries = menu_entries(cwd)
    source = page.read_text(encoding="utf-8")
    for key, label in entries.items():
        # Each key is an item: ".B key" and then the label as it stands in the menu.
        item = re.compile(r"^\.B " + re.escape(key) + r"\n\.I " + re.escape(label).replace(r"\ ", r"\s+") + "$",
                          re.MULTILINE)
        assert item.search(source), f"{page}: manca il tasto {key} ({label!r})"
    assert re.search(r"^\.B ESC$", source, re.MULTILINE), f"{page}: manca il tasto ESC"


for page in PAGES:
    name = page.relative_to(SOURCE_DIR / "man")
    e2e.check(functools.partial(names_every_key, page), name=f"{name}_names_every_key")
    e2e.check(functools.partial(renders_cleanly, page), name=f"{name}_renders_cleanly")


if __name__ == "__main__":
    e2e.run()
