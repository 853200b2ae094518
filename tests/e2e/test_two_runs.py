"""Two runs of the program at work in one directory at the same time: the second keeps to work
files of its own, so the first prints its own text however the second rewrites and prints in
between, and neither leaves a work file behind."""
import os
import subprocess
import time

import zorva_e2e as e2e

TEXT_A = e2e.dos("".join(f"prima {i}\n" for i in range(2000)))
TEXT_B = e2e.dos("".join(f"seconda {i}\n" for i in range(2000)))
# Continuous paper, no width, to the named file: its answers stop in the print menu, whose keys
# then print and leave.
PRINT = e2e.operation("print_run")


@e2e.check
def each_run_prints_its_own_text(cwd):
    for name, text in (("A.TXT", TEXT_A), ("B.TXT", TEXT_B)):
        with open(os.path.join(cwd, name), "wb") as f:
            f.write(text)
    first = e2e.spawn(["A.TXT"], cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    first.stdin.write(PRINT.answers(to="OUT_A.TXT").encode())
    first.stdin.flush()
    formatted = os.path.join(cwd, "$ZORVA$1.TMP")
    deadline = time.time() + 30
    while not (os.path.exists(formatted) and os.path.getsize(formatted) == len(TEXT_A)):
        assert time.time() < deadline and first.poll() is None, "la prima esecuzione non arriva alla stampa"
        time.sleep(0.01)

    # The second run: a key for its notice, upper case, a print of its own, each closing pause
    # answered, and out.
    keys = " " + e2e.operation("upper_case").keys() + " " + PRINT.keys(to="OUT_B.TXT") + " \x1bS"
    code, screen, err = e2e.piped(["B.TXT"], keys, cwd)
    assert code == 0, (code, err, screen)
    with open(os.path.join(cwd, "OUT_B.TXT"), "rb") as f:
        assert f.read() == TEXT_B.upper()

    # The first run prints now, and prints its own text.
    out, err = first.communicate((PRINT.finish() + " \x1bS").encode(), timeout=60)
    assert first.returncode == 0, (first.returncode, err)
    with open(os.path.join(cwd, "OUT_A.TXT"), "rb") as f:
        assert f.read() == TEXT_A, "la prima esecuzione ha stampato un altro testo"
    left = [n for n in os.listdir(cwd) if n.startswith(("$ZORVA$", ".zorva-"))]
    assert not left, left


if __name__ == "__main__":
    e2e.run()
