"""A text of one line of 100 MB and no line end, through the real program in piped mode: each
operation reaches its closing pause, and what it writes is
exactly what the line's chunks give (no byte lost or repeated, one line end added).

ZORVA_E2E_LIGHT=1 (the sanitizer build) uses a line of 10 MB."""
import functools
import hashlib
import os

import zorva_e2e as e2e

LIGHT = os.environ.get("ZORVA_E2E_LIGHT") == "1"
SIZE = (10 if LIGHT else 100) * 1000 * 1000
PAUSE = "[Fatto, Premi un Tasto]"


def digest_of_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        while block := f.read(1 << 22):
            h.update(block)
    return h.hexdigest()


def digest_of_repeated(unit, count, tail=b""):
    """The digest of `unit` repeated `count` times followed by `tail`, without building it."""
    h = hashlib.sha256()
    block = unit * (1 << 20)
    for _ in range(count // (1 << 20)):
        h.update(block)
    h.update(unit * (count % (1 << 20)))
    h.update(tail)
    return h.hexdigest()


def wrapped_digest(width):
    """'a' * SIZE hard-cut every `width` bytes, each row ended with CR LF."""
    h = hashlib.sha256()
    row = b"a" * width + b"\r\n"
    rows_per_block = max(1, (1 << 22) // len(row))
    full_rows, rest = divmod(SIZE, width)
    block = row * rows_per_block
    for _ in range(full_rows // rows_per_block):
        h.update(block)
    h.update(row * (full_rows % rows_per_block))
    if rest:
        h.update(b"a" * rest + b"\r\n")
    return h.hexdigest()


# The operation, keys after its own that this text needs, and the digest the text then has; the
# keys end at its closing pause.
OPERATIONS = [
    ("upper_case", {}, "", lambda: digest_of_repeated(b"A", SIZE, b"\r\n")),
    ("repeated_lines", {}, "", lambda: digest_of_repeated(b"a", SIZE, b"\r\n")),
    ("spaces", {}, "", lambda: digest_of_repeated(b"a", SIZE)),
    ("line_width", {"width": 80}, "", lambda: wrapped_digest(80)),
    # The scrolling stopped at its first pause.
    ("viewer", {}, "\x1b", lambda: digest_of_repeated(b"a", SIZE)),
]


def reaches_its_pause(keys, expected, cwd):
    path = os.path.join(cwd, "RIGA.TXT")
    with open(path, "wb") as f:
        block = b"a" * (1 << 20)
        for _ in range(SIZE // len(block)):
            f.write(block)
        f.write(b"a" * (SIZE % len(block)))
    code, screen, _ = e2e.piped(["RIGA.TXT"], keys, cwd, timeout=240)
    rows = screen.rstrip("\n").split("\n")
    assert code == 3 and rows[-1].strip() == PAUSE, f"({code})\n{screen}"
    assert "ERRORE" not in screen, screen
    assert digest_of_file(path) == expected(), "il testo non è quello atteso"
    assert sorted(os.listdir(cwd)) == ["RIGA.BAK", "RIGA.TXT"], os.listdir(cwd)


for name, answers, more_keys, expected in OPERATIONS:
    e2e.check(functools.partial(reaches_its_pause, e2e.operation(name).keys(**answers) + more_keys, expected),
              name=name)


if __name__ == "__main__":
    e2e.run()
