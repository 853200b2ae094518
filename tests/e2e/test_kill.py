"""A rewrite killed with SIGKILL at any instant never costs the text: the file is afterwards either
its complete old content or its complete new one, also after the program is started again on it,
and that start removes what the killed run left (its work file, its partial new content). Besides
instants spread over the rewrite, each operation is killed the moment the file's inode changes,
where a rewrite made of several steps would show a half-done text. SIGTERM and SIGHUP during a
rewrite let it finish before the program ends; at a question they end the program with the text
untouched.

ZORVA_E2E_LIGHT=1 (set for the sanitizer build, where a rewrite is many times slower) uses a
smaller text and fewer instants."""
import functools
import os
import signal
import subprocess
import time

import zorva_e2e as e2e

LIGHT = os.environ.get("ZORVA_E2E_LIGHT") == "1"
SIZE = (5 if LIGHT else 50) * 1000 * 1000
# The operation with its answers, and the instants at which it is killed. The text of each: a
# DOS text, or an HTML page (tags and entities, long lines) for 'H'.
OPERATIONS = [
    ("lower_case", {}, 12, "text"),
    ("upper_case", {}, 12, "text"),
    ("empty_lines", {}, 6, "text"),
    ("characters", {}, 6, "text"),  # by the built-in pair
    ("line_width", {"width": 40}, 6, "text"),
    ("html", {}, 6, "html"),  # tags removed and entities replaced
]
if LIGHT:
    OPERATIONS = [(name, answers, 4, kind) for name, answers, _, kind in OPERATIONS]
LEFTOVERS = ("$ZORVA$", ".zorva-")


@functools.cache
def text_of(kind):
    """The generated text of a kind, made once for every check."""
    if kind == "html":
        page = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "gen_html.py")
        command = ["python3", page, str(SIZE // 3)]
    else:
        command = [os.path.join(os.path.dirname(e2e.binary()), "zorva_gen_text"), str(SIZE)]
    return subprocess.run(command, stdout=subprocess.PIPE, check=True).stdout


def leftovers(cwd):
    return [name for name in os.listdir(cwd) if name.startswith(LEFTOVERS)]


def kill_when_replaced(cwd, keys):
    """Kills the program the moment the file's inode changes, before it can take another step."""
    path = os.path.join(cwd, "F")
    old_inode = os.stat(path).st_ino
    proc = start(cwd, keys)
    began = time.monotonic()
    while os.stat(path).st_ino == old_inode:
        assert proc.poll() is None, "il programma è terminato prima della fine del lavoro"
        assert time.monotonic() - began < 120, "il lavoro non finisce"
    proc.send_signal(signal.SIGKILL)
    proc.wait()


def start(cwd, keys):
    """The program on the file with the keys; its input stays open, so it waits after them."""
    proc = e2e.spawn(["F"], cwd, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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


def survives_kills(keys, instants, kind, cwd):
    path = os.path.join(cwd, "F")
    work_file = os.path.join(cwd, "$ZORVA$1.TMP")
    original = text_of(kind)
    put_back(path, original)
    duration, changed = whole_run(cwd, keys)
    assert changed != original, "l'operazione non cambia il testo di prova"
    put_back(path, original)

    def killed_at(instant, kill):
        kill()
        with open(path, "rb") as f:
            content = f.read()
        assert content in (original, changed), f"killed {instant}: the file is neither old nor new"
        # Started again on the same file and left at once: still whole, and nothing of the
        # killed run is left.
        code, _, _ = e2e.piped(["F"], b"\x1bS", cwd)
        assert code == 0
        with open(path, "rb") as f:
            assert f.read() == content, f"after the restart, killed {instant}"
        assert not leftovers(cwd), f"killed {instant}: left behind {leftovers(cwd)}"
        put_back(path, original)

    def kill_at(instant):
        def kill():
            proc = start(cwd, keys)
            time.sleep(duration * (instant + 0.5) / instants)
            proc.send_signal(signal.SIGKILL)
            proc.wait()
        return kill

    for instant in range(instants):
        killed_at(f"at {instant}/{instants}", kill_at(instant))
    killed_at("as the file was replaced", lambda: kill_when_replaced(cwd, keys))

    for sig in (signal.SIGTERM, signal.SIGHUP):
        # What the killed runs above left is not this run's to remove.
        if os.path.exists(work_file):
            os.unlink(work_file)
        left_before = set(os.listdir(cwd))
        old_inode = os.stat(path).st_ino
        proc = start(cwd, keys)
        # Sent once the rewrite has begun (its work file is there), not after a time: a machine
        # busy with other tests can take longer to start the program than the timed run did.
        began = time.monotonic()
        while not os.path.exists(work_file) and os.stat(path).st_ino == old_inode:
            assert proc.poll() is None, "il programma è terminato prima della fine del lavoro"
            assert time.monotonic() - began < 120, "il lavoro non comincia"
            time.sleep(0.001)
        proc.send_signal(sig)
        code = proc.wait(timeout=60)
        assert code == 128 + sig, (sig, code)
        with open(path, "rb") as f:
            assert f.read() in (original, changed)
        assert not os.path.exists(work_file)
        assert set(os.listdir(cwd)) <= left_before, set(os.listdir(cwd)) - left_before
        put_back(path, original)


for name, answers, instants, kind in OPERATIONS:
    e2e.check(functools.partial(survives_kills, e2e.operation(name).keys(**answers), instants, kind), name=name)


@e2e.check
def a_signal_at_a_question_leaves_the_text(cwd):
    """Before anything is rewritten: the program ends and the text is as it was."""
    path = os.path.join(cwd, "F")
    original = text_of("text")
    put_back(path, original)
    backup = os.path.join(cwd, "F.BAK")
    for sig in (signal.SIGTERM, signal.SIGHUP):
        if os.path.exists(backup):
            os.unlink(backup)
        proc = start(cwd, e2e.operation("line_width").menu_key)
        while not os.path.exists(backup):  # made before the menu, renamed into place whole
            time.sleep(0.01)
        time.sleep(0.2)
        proc.send_signal(sig)
        assert proc.wait(timeout=60) == 128 + sig
        with open(path, "rb") as f:
            assert f.read() == original
        assert not os.path.exists(os.path.join(cwd, "$ZORVA$1.TMP"))


if __name__ == "__main__":
    e2e.run()
