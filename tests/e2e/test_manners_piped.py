"""A Linux program's manners, seen without a terminal: --help and --version answer on standard
output and draw no screen, a mistaken option is one line on standard error and exit status 2."""
import shutil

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


def main():
    cwd = e2e.scratch_dir()
    try:
        check_command_line(cwd)
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    main()
