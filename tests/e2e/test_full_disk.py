"""A real disk that fills up: a small tmpfs holds the text and its backup, and then almost nothing
more. Every writing operation, run there in piped mode, keeps the text's whole old content and
date, leaves no work file behind, says why in Italian and comes back to its closing pause.
Needs root (to mount); skipped otherwise."""
import os
import subprocess
import tempfile
import time

import zorva_e2e as e2e

DISK = "2m"
SLACK = 64 * 1024  # the room the filler leaves, so that the writes fail part-way
OLDER = b"copia precedente\r\n"
KEPT_WHOLE = {"T.IND", "T.CRT"}
TEXT = e2e.dos("".join(f"riga {i} del testo, perché sì.\n" for i in range(20000)))

# The menu key and the answers to its questions, ending at the closing pause; the room left
# after the backup; the file an operation may leave beside the text (an older index or scrambled
# copy is kept whole; a report or a print is emptied when it is named).
OPERATIONS = [
    ("upper case", "2", SLACK, None),
    ("empty lines", "4", SLACK, None),
    ("characters", "CS\r\r", SLACK, None),
    ("line width", "Z20\rN", SLACK, None),
    ("html", "H", SLACK, None),
    ("pairs", "F\r", SLACK, None),
    ("word index", "I\r\r\r\r\r", SLACK, "T.IND"),
    ("scrambled copy", "R1L", SLACK, "T.CRT"),
    ("word search report", "P\r\r\r\r\rriga\rRAPPORTO.TXT\r", SLACK, "RAPPORTO.TXT"),
    # Letters not valid, so that the report grows with every line.
    ("foreign characters report", "EN\r\r\r\r\r\r\r\rRAPPORTO.TXT\r", SLACK, "RAPPORTO.TXT"),
    # Continuous paper, no width: the formatter only copies the text into its work file.
    ("print formatter", "S0\r0\r\rnul\r\r\r", SLACK, None),
    # The work file fits; the printed copy does not.
    ("print run to a file", "S0\r0\r\rSTAMPA.TXT\r\r\rS \x1b", len(TEXT) + SLACK, "STAMPA.TXT"),
    ("restore", "AS", SLACK, None),
]


def fill(disk, keep_free):
    """A filler file that leaves `keep_free` bytes of the disk."""
    st = os.statvfs(disk)
    size = max(st.f_bavail * st.f_frsize - keep_free, 0)
    with open(os.path.join(disk, "filler"), "wb") as f:
        f.write(b"\0" * size)


def run_on_full_disk(disk, keys, room):
    """The program on T.TXT: once its backup is made the disk is filled, then the keys go in."""
    proc = subprocess.Popen([e2e.binary(), "T.TXT"], cwd=disk, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    deadline = time.time() + 30
    while not os.path.exists(os.path.join(disk, "T.BAK")):
        assert time.time() < deadline and proc.poll() is None, "nessuna copia di sicurezza"
        time.sleep(0.01)
    fill(disk, room)
    out, err = proc.communicate(keys.encode("latin-1"), timeout=60)
    return proc.returncode, out.decode("utf-8"), err.decode("utf-8")


def check(disk, name, keys, room, derived):
    path = os.path.join(disk, "T.TXT")
    with open(path, "wb") as f:
        f.write(TEXT)
    os.utime(path, ns=(1234567890123456789, 1234567890123456789))
    if derived in KEPT_WHOLE:
        with open(os.path.join(disk, derived), "wb") as f:
            f.write(OLDER)
    code, screen, _ = run_on_full_disk(disk, keys, room)
    rows = screen.rstrip("\n").split("\n")
    assert code == 3, (name, code, screen)
    assert "!!! ERRORE !!!" in screen and "disco pieno" in screen, f"{name}: nessun messaggio\n{screen}"
    assert rows[-1].strip() == "[Fatto, Premi un Tasto]", f"{name}: la pausa non torna\n{screen}"
    with open(path, "rb") as f:
        assert f.read() == TEXT, f"{name}: il testo è cambiato"
    assert os.stat(path).st_mtime_ns == 1234567890123456789, f"{name}: la data è cambiata"
    if derived in KEPT_WHOLE:
        with open(os.path.join(disk, derived), "rb") as f:
            assert f.read() == OLDER, f"{name}: la copia precedente di {derived} è persa"
    left = sorted(set(os.listdir(disk)) - {"T.TXT", "T.BAK", "filler", derived})
    assert not left, f"{name}: lasciati {left}"
    for made in ("filler", "T.BAK", derived):
        if made and os.path.exists(os.path.join(disk, made)):
            os.unlink(os.path.join(disk, made))


def main():
    if os.geteuid() != 0:
        e2e.skip("serve root per montare un disco piccolo")
    disk = tempfile.mkdtemp(prefix="zorva-disco-")
    if subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={DISK}", "tmpfs", disk],
                      capture_output=True).returncode != 0:
        os.rmdir(disk)
        e2e.skip("mount di tmpfs non riuscito")
    try:
        for operation in OPERATIONS:
            check(disk, *operation)
    finally:
        subprocess.run(["umount", disk], check=True)
        os.rmdir(disk)


if __name__ == "__main__":
    main()
