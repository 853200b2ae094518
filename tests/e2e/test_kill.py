"""A rewrite killed with SIGKILL at any instant never costs the text: the file is afterwards either
its complete old content or its complete new one, also after the program is started again on it.
SIGTERM and SIGHUP during a rewrite let it finish before the program ends."""
import os
import signal
import subprocess
import time

import zorva_e2e as e2e

SIZE = 50 * 1000 * 1000
OPERATIONS = {"1": bytes.lower, "2": bytes.upper}


def generate(path):
    generator = os.path.join(os.path.dirname(e2e.binary()), "zorva_gen_text")
    with open(path, "wb") as out:
        subprocess.run([generator, str(SIZE)], stdout=out, check=True)


def start(cwd, key):
    """The program on the file with one key; its input stays open, so it waits after the key."""
    proc = subprocess.Popen([e2e.binary(), "F"], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    proc.stdin.write(key.encode())
    proc.stdin.flush()
    return proc


def rewrite_seconds(cwd, key):
    began = time.monotonic()
    proc = start(cwd, key)
    # The rewrite is over once the work file is gone again after the backup exists.
    while not os.path.exists(os.path.join(cwd, "F.BAK")) or os.path.exists(os.path.join(cwd, "$ZORVA$1.TMP")):
        time.sleep(0.002)
    elapsed = time.monotonic() - began
    proc.kill()
    proc.wait()
    return elapsed


def main():
    cwd = e2e.scratch_dir()
    path = os.path.join(cwd, "F")
    generate(path)
    with open(path, "rb") as f:
        original = f.read()
    for key, change in OPERATIONS.items():
        changed = change(original)
        if not changed.endswith(b"\r\n"):
            changed += b"\r\n"  # the rewrite ends the last line
        duration = max(rewrite_seconds(cwd, key), 0.05)
        with open(path, "wb") as f:
            f.write(original)
        for instant in range(12):
            proc = start(cwd, key)
            time.sleep(duration * (instant + 0.5) / 12)
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            with open(path, "rb") as f:
                content = f.read()
            assert content in (original, changed), f"'{key}' killed at {instant}/12: the file is neither old nor new"
            # Started again on the same file and left at once: still whole.
            code, _, _ = e2e.piped(["F"], b"\x1bS", cwd)
            assert code == 0
            with open(path, "rb") as f:
                assert f.read() == content, f"'{key}' after the restart at {instant}/12"
            with open(path, "wb") as f:
                f.write(original)

        for sig in (signal.SIGTERM, signal.SIGHUP):
            # A work file left by the killed runs above is not this run's to remove.
            if os.path.exists(os.path.join(cwd, "$ZORVA$1.TMP")):
                os.unlink(os.path.join(cwd, "$ZORVA$1.TMP"))
            proc = start(cwd, key)
            time.sleep(duration / 2)
            proc.send_signal(sig)
            code = proc.wait(timeout=60)
            assert code == 128 + sig, (key, sig, code)
            with open(path, "rb") as f:
                assert f.read() in (original, changed)
            assert not os.path.exists(os.path.join(cwd, "$ZORVA$1.TMP"))
            with open(path, "wb") as f:
                f.write(original)


if __name__ == "__main__":
    main()
