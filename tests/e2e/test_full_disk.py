"""A real disk that fills up: a small tmpfs holds the text and its backup, and then almost nothing
more. Every writing operation, run there in piped mode, keeps the text's whole old content and
date, leaves no work file behind, says why in Italian and comes back to its closing pause.
Needs root (to mount); skipped otherwise."""
import contextlib
import dataclasses
import functools
import os
import subprocess
import time

import zorva_e2e as e2e

DISK = "2m"
SLACK = 64 * 1024  # the room the filler leaves, so that the writes fail part-way
OLDER = b"copia precedente\r\n"
TEXT = e2e.dos("".join(f"riga {i} del testo, perché sì.\n" for i in range(20000)))


@dataclasses.dataclass
class Case:
    name: str
    operation: str = None  # in tests/operations.tsv; the name when none
    answers: dict = dataclasses.field(default_factory=dict)
    room: int = SLACK  # left after the backup
    # The operation ends at the failed write, before its own menu reads the keys that finish it.
    ends_at_the_fault: bool = False


# An older file of those written beside the text is kept whole; a report or a print is emptied
# when it is named.
CASES = [
    Case("upper_case"),
    Case("empty_lines"),
    Case("characters"),
    Case("line_width"),
    Case("html"),
    Case("pairs"),
    Case("word_index"),
    Case("scrambled_copy"),
    Case("word_search_report", "word_search", {"to": "RAPPORTO.TXT"}),
    # Letters not valid, so that the report grows with every line.
    Case("foreign_characters_report", "foreign_characters", {"letters": "N", "to": "RAPPORTO.TXT"}),
    # The formatter only copies the text into its work file, and fails there.
    Case("print_formatter", "print_run", ends_at_the_fault=True),
    # The work file fits; the printed copy does not.
    Case("print_run_to_a_file", "print_run", {"to": "STAMPA.TXT"}, room=len(TEXT) + SLACK),
    Case("restore"),
]


@contextlib.contextmanager
def small_disk(directory):
    """A tmpfs of DISK mounted on `directory` while the block runs."""
    if os.geteuid() != 0:
        e2e.skip("serve root per montare un disco piccolo")
    if subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={DISK}", "tmpfs", directory],
                      capture_output=True).returncode != 0:
        e2e.skip("mount di tmpfs non riuscito")
    try:
        yield directory
    finally:
        subprocess.run(["umount", directory], check=True)


def fill(disk, keep_free):
    """A filler file that leaves `keep_free` bytes of the disk."""
    st = os.statvfs(disk)
    size = max(st.f_bavail * st.f_frsize - keep_free, 0)
    with open(os.path.join(disk, "filler"), "wb") as f:
        f.write(b"\0" * size)


def run_on_full_disk(disk, keys, room):
    """The program on T.TXT: once its backup is made the disk is filled, then the keys go in."""
    proc = e2e.spawn(["T.TXT"], disk, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    deadline = time.time() + 30
    while not os.path.exists(os.path.join(disk, "T.BAK")):
        assert time.time() < deadline and proc.poll() is None, "nessuna copia di sicurezza"
        time.sleep(0.01)
    fill(disk, room)
    out, err = proc.communicate(keys.encode("latin-1"), timeout=60)
    return proc.returncode, out.decode("utf-8"), err.decode("utf-8")


def keeps_the_text(keys, room, derived, older_kept, cwd):
    with small_disk(cwd) as disk:
        path = os.path.join(disk, "T.TXT")
        with open(path, "wb") as f:
            f.write(TEXT)
        os.utime(path, ns=(1234567890123456789, 1234567890123456789))
        if older_kept:
            with open(os.path.join(disk, derived), "wb") as f:
                f.write(OLDER)
        code, screen, _ = run_on_full_disk(disk, keys, room)
        rows = screen.rstrip("\n").split("\n")
        assert code == 3, (code, screen)
        assert "!!! ERRORE !!!" in screen and "disco pieno" in screen, f"nessun messaggio\n{screen}"
        assert rows[-1].strip() == "[Fatto, Premi un Tasto]", f"la pausa non torna\n{screen}"
        with open(path, "rb") as f:
            assert f.read() == TEXT, "il testo è cambiato"
        assert os.stat(path).st_mtime_ns == 1234567890123456789, "la data è cambiata"
        if older_kept:
            with open(os.path.join(disk, derived), "rb") as f:
                assert f.read() == OLDER, f"la copia precedente di {derived} è persa"
        left = sorted(set(os.listdir(disk)) - {"T.TXT", "T.BAK", "filler", derived})
        assert not left, f"lasciati {left}"


for case in CASES:
    operation = e2e.operation(case.operation or case.name)
    keys = operation.answers(**case.answers) if case.ends_at_the_fault else operation.keys(**case.answers)
    e2e.check(functools.partial(keeps_the_text, keys, case.room, operation.written("T.TXT", **case.answers),
                                operation.writes_beside_the_text),
              name=case.name)


if __name__ == "__main__":
    e2e.run()
