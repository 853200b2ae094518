"""A Linux program's manners, seen without a terminal: --help and --version answer on standard
output and draw no screen, a mistaken option is one line on standard error and exit status 2;
a file named that cannot be used is told and gives exit status 2; every error the screen shows
reaches standard error as one line while it is on the screen; a script's Ctrl+C bytes are keys,
and SIGINT during a rewrite stops it with the old content in place (exit status 130).

ZORVA_E2E_LIGHT=1 (the sanitizer build, where a rewrite is many times slower) uses a smaller text."""
import os
import select
import signal
import subprocess
import time

LIGHT = os.environ.get("ZORVA_E2E_LIGHT") == "1"

import zorva_e2e as e2e


def check_command_line(cwd):
    code, out, err = e2e.piped(["--version"], b"", cwd)
    assert (code, out, err) == (0, "ZORVA 8.1\n", ""), (code, out, err)

    code, out, err = e2e.piped(["lettera.txt", "--help"], b"", cwd)
    assert code == 0 and err == "", (code, err)
    lines = out.split("\n")
    assert lines[0] == "*** ZORVA - Trasforma i Testi DOS v8.1 ***", lines[0]
    assert "    ZORVA  [NomeFile] [/Globale]  [/Stampa] [/Beep] [/?]" in lines, out
    assert "anche i caratteri jolly \"*\" e \"?\" per indicare più file)." in lines, out
    assert "\x1b" not in out and "^C" not in out, out
    assert lines[-1] == "" and lines[-2] != "", "one line end after the last line, no screen's blank rows"

    for word in ("--foo", "-x", "--helpme"):
        code, out, err = e2e.piped([word, "lettera.txt"], b"", cwd)
        assert code == 2 and out == "", (word, code, out)
        assert err == f"zorva: opzione sconosciuta '{word}' (zorva --help per l'uso)\n", (word, err)


def check_unusable_names(cwd):
    """The one file named cannot be used: why, on the screen and on standard error, and status 2;
    a pattern that matches nothing is no error."""
    os.mkdir(os.path.join(cwd, "cartella"))
    with open(os.path.join(cwd, "sola.txt"), "wb") as f:
        f.write(e2e.dos("sola\n"))
    os.chmod(os.path.join(cwd, "sola.txt"), 0o444)
    cases = [
        ("nonesiste.txt", "NONESISTE.TXT", "file inesistente"),
        ("cartella", "CARTELLA", "è una directory"),
        ("sola.txt", "SOLA.TXT", "accesso negato"),
        ("x" * 300, "X" * 300, "nome troppo lungo"),
    ]
    for name, shown, cause in cases:
        code, screen, err = e2e.piped([name], b"", cwd)
        error = f'!!! ERRORE !!! Non posso usare il file "{shown}": {cause}.'
        assert code == 2, (name, code, screen)
        assert err == f"zorva: {error}\n", (name, err)
        assert error in screen.replace("\n", ""), screen  # a long name wraps at column 80
        assert "0 file usati." in screen.split("\n"), screen
    code, screen, err = e2e.piped(["*.xyz"], b"", cwd)
    assert (code, err) == (0, "") and "0 file usati." in screen, (code, err, screen)


def check_control_bytes_are_keys(cwd):
    """A script's Ctrl+C, Ctrl+\\ and Ctrl+Z are keys it typed: the menu has none of them."""
    with open(os.path.join(cwd, "lettera.txt"), "wb") as f:
        f.write(e2e.dos("ciao\n"))
    code, screen, err = e2e.piped(["lettera.txt"], b"\x03\x1c\x1a\x1bS", cwd)
    assert (code, err) == (0, "") and "1 file usato." in screen, (code, err, screen)


def check_interrupted_rewrite(cwd):
    """SIGINT as soon as the rewrite has begun: it stops there, the text as it was."""
    path = os.path.join(cwd, "GRANDE.TXT")
    generator = os.path.join(os.path.dirname(e2e.binary()), "zorva_gen_text")
    with open(path, "wb") as out:
        subprocess.run([generator, str((20 if LIGHT else 200) * 1000 * 1000)], stdout=out, check=True)
    with open(path, "rb") as f:
        original = f.read()
    work_file = os.path.join(cwd, "$ZORVA$1.TMP")
    proc = subprocess.Popen([e2e.binary(), "GRANDE.TXT"], cwd=cwd, stdin=subprocess.PIPE,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        proc.stdin.write(b"Z40\rN")  # the input stays open: only the signal ends the run
        proc.stdin.flush()
        began = time.monotonic()
        while not os.path.exists(work_file):  # the old content's second name: the rewrite is on
            assert proc.poll() is None and time.monotonic() - began < 120, "la riscrittura non comincia"
            time.sleep(0.001)
        proc.send_signal(signal.SIGINT)
        assert proc.wait(timeout=60) == 130
    finally:
        if proc.poll() is None:
            proc.kill()
    with open(path, "rb") as f:
        assert f.read() == original, "the rewrite stopped before its end"
    left = [n for n in os.listdir(cwd) if n.startswith(("$ZORVA$", ".zorva-"))]
    assert not left, left
    os.unlink(path)
    os.unlink(os.path.join(cwd, "GRANDE.BAK"))


def read_line(stream, timeout=10):
    ready, _, _ = select.select([stream], [], [], timeout)
    assert ready, "nessuna riga sull'errore standard"
    return stream.readline().decode("utf-8")


def check_errors_on_stderr(cwd):
    """Each error reaches standard error while the program still waits at its pause."""
    with open(os.path.join(cwd, "x.bak"), "wb") as f:
        f.write(e2e.dos("copia\n"))
    with open(os.path.join(cwd, "t.txt"), "wb") as f:
        f.write(e2e.dos("ciao\n"))
    os.mkdir(os.path.join(cwd, "t.BAK"))
    cases = [
        ("x.bak", 'zorva: ATTENZIONE: NON POSSO MODIFICARE IL FILE DI BACK-UP "x.bak" !\n', 0),
        ("t.txt", 'zorva: !!! ERRORE !!! Non ho potuto creare la copia di sicurezza "t.BAK": è una directory. '
                  "Il file non ha copia di sicurezza!\n", 0),
    ]
    for name, line, code in cases:
        proc = subprocess.Popen([e2e.binary(), name], cwd=cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        try:
            assert read_line(proc.stderr) == line, name
            assert proc.poll() is None, "the line comes while the message is on the screen"
            out, err = proc.communicate(b" \x1bS", timeout=30)  # the pause, then ESC S where there is a menu
        finally:
            if proc.poll() is None:
                proc.kill()
        assert proc.returncode == code and err == b"", (name, proc.returncode, err)


for _check in (check_command_line, check_errors_on_stderr, check_unusable_names, check_control_bytes_are_keys,
               check_interrupted_rewrite):
    e2e.check(_check, name=_check.__name__.removeprefix("check_"))


if __name__ == "__main__":
    e2e.run()
