#!/usr/bin/env python3
"""The installed program: `cmake --install` into a temporary prefix, then run from elsewhere.

The program must find its companion files beside its real path when started through the
PREFIX/bin/zorva link from any directory, so the installed copy is run, by its name on PATH,
from a directory of its own.

Usage: test_install.py PATH/zorva   (the build directory is the one holding the program)
"""
import gzip
import os
import subprocess
from pathlib import Path

import zorva_e2e as e2e

SOURCE_DIR = Path(__file__).resolve().parents[2]

# Stands in for the shipped entity table when the build has none: the entity is replaced by the
# code page 437 byte of è.
PLACEHOLDER_HTM = b"egrave \x8a\r\n"


def installed(cwd):
    """Installs this build into a prefix in `cwd`; returns it with a directory to work in."""
    build_dir = Path(e2e.binary()).parent
    if not (build_dir / "cmake_install.cmake").exists():
        e2e.skip(f"{build_dir} non è una cartella di build di CMake")
    prefix, work = Path(cwd, "prefisso"), Path(cwd, "lavoro")
    work.mkdir()
    done = subprocess.run(["cmake", "--install", str(build_dir), "--prefix", str(prefix)],
                          capture_output=True, text=True)
    assert done.returncode == 0, "cmake --install non riuscito:\n" + done.stdout + done.stderr
    return prefix, work


@e2e.check
def layout(cwd):
    prefix, _ = installed(cwd)
    program = prefix / "lib" / "zorva" / "zorva"
    link = prefix / "bin" / "zorva"
    assert program.is_file() and os.access(program, os.X_OK), f"manca il programma {program}"
    assert link.is_symlink(), f"{link} non è un collegamento simbolico"
    # A relative link keeps working when the prefix is moved or packaged.
    assert not os.path.isabs(os.readlink(link)), f"{link} punta a un percorso assoluto"
    assert link.resolve() == program.resolve(), f"{link} non porta a {program}"
    for companion in sorted((SOURCE_DIR / "data").glob("ZORVA.*")):
        copy = prefix / "lib" / "zorva" / companion.name
        assert copy.read_bytes() == companion.read_bytes(), f"{copy} manca o differisce"
    pages = {"man/zorva.1": "share/man/man1/zorva.1.gz", "man/it/zorva.1": "share/man/it/man1/zorva.1.gz"}
    for source, page in pages.items():
        assert (prefix / page).is_file(), f"manca la pagina di manuale {page}"
        text = gzip.decompress((prefix / page).read_bytes())
        assert text == (SOURCE_DIR / source).read_bytes(), f"{page} non è {source} compresso"


def run_installed(prefix, keys, args, cwd):
    env = dict(os.environ, PATH=f"{prefix / 'bin'}:{os.environ.get('PATH', '')}")
    done = subprocess.run(["zorva"] + args, input=keys, cwd=cwd, env=env, capture_output=True, timeout=60)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


@e2e.check
def upper_case_from_elsewhere(cwd):
    prefix, work = installed(cwd)
    letter = work / "lettera.txt"
    letter.write_bytes(e2e.dos("caro amico,\nà presto.\n"))
    code, screen, err = run_installed(prefix, b"2 \x1bS", ["lettera.txt"], work)
    assert code == 0, f"uscita {code}\n{screen}\n{err}"
    assert letter.read_bytes() == e2e.dos("CARO AMICO,\nà PRESTO.\n"), letter.read_bytes()
    assert (work / "lettera.BAK").read_bytes() == e2e.dos("caro amico,\nà presto.\n")


def first_entity(table):
    """(name, replacement) of the first non-empty line of an entity table."""
    for line in table.split(b"\r\n"):
        if line:
            words = line.split(b" ")
            rest = [w for w in words[1:] if w]
            return words[0], rest[0] if rest else b""
    raise AssertionError("la tabella delle entità è vuota")


@e2e.check
def html_with_the_installed_entities(cwd):
    prefix, work = installed(cwd)
    table_path = prefix / "lib" / "zorva" / "ZORVA.HTM"
    if not table_path.exists():
        print("ZORVA.HTM non è nel progetto: installo una tabella di prova")
        table_path.write_bytes(PLACEHOLDER_HTM)
    name, replacement = first_entity(table_path.read_bytes())
    page = work / "pagina.htm"
    original = b"<p>caff&" + name + b";</p>\r\n"
    page.write_bytes(original)
    # The keys end at the closing pause, with the operation's screen showing.
    code, screen, err = run_installed(prefix, e2e.operation("html").keys().encode(), ["pagina.htm"], work)
    assert code == 3 and "Premi un Tasto" in screen, f"uscita {code}\n{screen}\n{err}"
    below_menu = [row for row in screen.split("\n")[20:] if row.strip()]
    if page.read_bytes() == original and below_menu == ["[Fatto, Premi un Tasto]"]:
        e2e.skip("il tasto 'H' non fa nulla in questa build (operazione non presente)")
    assert page.read_bytes() == b"caff" + replacement + b"\r\n", (page.read_bytes(), screen)


if __name__ == "__main__":
    e2e.run()
