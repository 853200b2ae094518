"""The limits a system sets on a process, met in the middle of an operation: a file-size limit
(`ulimit -f`) below the text's size and an address-space limit (`ulimit -v`) that a word index of
very many distinct words runs into. Each ends like a full disk: the Italian message, the text
whole, the closing pause of the menu; the program never dies of the signal or the failed
allocation.

The address-space limit cannot be set under AddressSanitizer (ZORVA_E2E_LIGHT=1), which reserves
far more address space than any limit allows; that half is skipped there."""
import os
import random
import resource
import subprocess
import time

import zorva_e2e as e2e

LIGHT = os.environ.get("ZORVA_E2E_LIGHT") == "1"
TEXT = e2e.dos("".join(f"riga {i} del testo, perché sì.\n" for i in range(20000)))


def start(cwd, limits=()):
    def set_limits():
        for which, value in limits:
            resource.setrlimit(which, (value, value))
    return e2e.spawn(["T.TXT"], cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                     preexec_fn=set_limits)


def wait_for_backup(cwd, proc):
    deadline = time.time() + 30
    while not os.path.exists(os.path.join(cwd, "T.BAK")):
        assert time.time() < deadline and proc.poll() is None, "nessuna copia di sicurezza"
        time.sleep(0.01)


def finish(proc, keys):
    out, err = proc.communicate(keys.encode("latin-1"), timeout=120)
    return proc.returncode, out.decode("utf-8"), err.decode("utf-8")


@e2e.check
def file_size_limit(cwd):
    """Once the backup is made, the process may write no more than half the text to a file."""
    with open(os.path.join(cwd, "T.TXT"), "wb") as f:
        f.write(TEXT)
    proc = start(cwd)
    wait_for_backup(cwd, proc)
    resource.prlimit(proc.pid, resource.RLIMIT_FSIZE, (len(TEXT) // 2, len(TEXT) // 2))
    # The keys end at the closing pause.
    code, screen, err = finish(proc, e2e.operation("upper_case").keys())
    assert code == 3, (code, err, screen)
    joined = screen.replace("\n", "")
    assert "Non ho potuto riscrivere il file \"T.TXT\": file troppo grande" in joined, screen
    assert "[Fatto, Premi un Tasto]" in screen, screen
    with open(os.path.join(cwd, "T.TXT"), "rb") as f:
        assert f.read() == TEXT
    left = [n for n in os.listdir(cwd) if n.startswith(("$ZORVA$", ".zorva-"))]
    assert not left, left


def distinct_words(count):
    rng = random.Random(7)
    letters = "abcdefghijklmnopqrstuvwxyz"
    lines = []
    for start in range(0, count, 10):
        lines.append(" ".join("".join(rng.choice(letters) for _ in range(9)) for _ in range(10)))
    return e2e.dos("\n".join(lines) + "\n")


@e2e.check
def memory_limit(cwd):
    """A word index of a million distinct words in far less memory than it needs."""
    if LIGHT:
        e2e.skip("sotto AddressSanitizer il limite di memoria non si può porre")
    text = distinct_words(1000000)
    with open(os.path.join(cwd, "T.TXT"), "wb") as f:
        f.write(text)
    limit = 64 * 1024 * 1024
    proc = start(cwd, [(resource.RLIMIT_AS, limit)])
    # The keys end at the closing pause.
    code, screen, err = finish(proc, e2e.operation("word_index").keys())
    assert code == 3, (code, err, screen)
    joined = screen.replace("\n", "")
    assert "Memoria esaurita" in joined, screen
    assert "[Fatto, Premi un Tasto]" in screen, screen
    assert not os.path.exists(os.path.join(cwd, "T.IND"))
    with open(os.path.join(cwd, "T.TXT"), "rb") as f:
        assert f.read() == text


if __name__ == "__main__":
    e2e.run()
