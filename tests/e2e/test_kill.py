"""A rewrite killed with SIGKILL at any instant never costs the text: the file is afterwards either
its complete old content or its complete new one, also after the program is started again on it.
SIGTERM and SIGHUP during a rewrite let it finish before the program ends; at a question they
end the program with the text untouched.

ZORVA_E2E_LIGHT=1 (set for the sanitizer build, where a rewrite is many times slower) uses a
smaller text and fewer instants."""
import os
import signal
import subprocess
import time

import zorva_e2e as e2e

LIGHT = os.environ.get("ZORVA_E2E_LIGHT") == "1"
SIZE = (5 if LIGHT else 50) * 1000 * 1000
# The menu key with the answers to its questions, and the instants at which it is killed.
OPERATIONS = [
    ("1", 12),  # lower case
    ("2", 12),  # upper case
    ("4", 6),   # empty lines removed
    ("CS\r\r", 6),  # characters converted by the built-in pair
    ("Z40\rN", 6),  # lines re-cut at 40 columns
]
if LIGHT:
    OPERATIONS = [(keys, 4) for keys, _ in OPERATIONS]


def generate(path):
    generator = os.path.join(os.path.dirname(e2e.binary()), "zorva_gen_text")
    with open(path, "wb") as out:
        subprocess.run([generator, str(SIZE)], stdout=out, check=True)


def start(cwd, keys):
    """The program on the file with the keys; its input stays open, so it waits after them."""
    proc = subprocess.Popen([e2e.binary(), "F"], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    proc.stdin.write(keys.encode("latin-1"))
    proc.stdin.flush()
    return proc


def whole_run(cwd, keys):
    """Runs the operation to its end; returns how long it took from the start of the program
    (the backup included) and the new content."""
    work_file = os.path.join(cwd, "$ZORVA$1.TMP")
    if os.path.exists(os.path.join(cwd, "F.BAK")):
        os.unlink(os.path.join(cwd, "F.BAK"))
    old_inode = os.stat(os.path.join(cwd, "F")).st_ino
    began = time.monotonic()
    proc = start(cwd, keys)
    # The rewrite is over once the new content has been renamed into place and the work file is
    # gone.
    while os.stat(os.path.join(cwd, "F")).st_ino == old_inode or os.path.exists(work_file):
        assert proc.poll() is None, "il programma è terminato prima della fine del lavoro"
        assert time.monotonic() - began < 120, "il lavoro non finisce"
        time.sleep(0.002)
    elapsed = time.monotonic() - began
    proc.kill()
    proc.wait()
    with open(os.path.join(cwd, "F"), "rb") as f:
        return elapsed, f.read()


def put_back(path, content):
    with open(path, "wb") as f:
        f.write(content)


def main():
    cwd = e2e.scratch_dir()
    path = os.path.join(cwd, "F")
    work_file = os.path.join(cwd, "$ZORVA$1.TMP")
    generate(path)
    with open(path, "rb") as f:
        original = f.read()
    for keys, instants in OPERATIONS:
        duration, changed = whole_run(cwd, keys)
        assert changed != original, f"'{keys}' non cambia il testo di prova"
        put_back(path, original)
        for instant in range(instants):
            proc = start(cwd, keys)
            time.sleep(duration * (instant + 0.5) / instants)
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            with open(path, "rb") as f:
                content = f.read()
            assert content in (original, changed), f"'{keys}' killed at {instant}/{instants}: the file is neither old nor new"
            # Started again on the same file and left at once: still whole.
            code, _, _ = e2e.piped(["F"], b"\x1bS", cwd)
            assert code == 0
            with open(path, "rb") as f:
                assert f.read() == content, f"'{keys}' after the restart at {instant}/{instants}"
            put_back(path, original)

        for sig in (signal.SIGTERM, signal.SIGHUP):
            # What the killed runs above left is not this run's to remove.
            if os.path.exists(work_file):
                os.unlink(work_file)
            left_before = set(os.listdir(cwd))
            proc = start(cwd, keys)
            time.sleep(duration / 2)
            proc.send_signal(sig)
            code = proc.wait(timeout=60)
            assert code == 128 + sig, (keys, sig, code)
            with open(path, "rb") as f:
                assert f.read() in (original, changed)
            assert not os.path.exists(work_file)
            assert set(os.listdir(cwd)) <= left_before, set(os.listdir(cwd)) - left_before
            put_back(path, original)

    # At a question, before anything is rewritten: the program ends and the text is as it was.
    backup = os.path.join(cwd, "F.BAK")
    for sig in (signal.SIGTERM, signal.SIGHUP):
        os.unlink(backup)
        proc = start(cwd, "Z")
        while not os.path.exists(backup):  # made before the menu, renamed into place whole
            time.sleep(0.01)
        time.sleep(0.2)
        proc.send_signal(sig)
        assert proc.wait(timeout=60) == 128 + sig
        with open(path, "rb") as f:
            assert f.read() == original
        assert not os.path.exists(work_file)


if __name__ == "__main__":
    main()
