"""Every operation through the real program on a text in DOS form and on the same text in each of
the other forms: the text it leaves, the file it writes beside it and the screen it ends on are
the DOS run's, changed into the form."""
import os
import random

import zorva_e2e as e2e

FORMS = {"utf8_lf": ("utf-8", "\n"), "utf8_crlf": ("utf-8", "\r\n"), "cp437_lf": ("cp437", "\n")}
# The name a destination is given; the operations that print or report to a named file use it.
DESTINATION = "R.TXT"
# The viewer's pauses want a key each, and so does the print menu: blanks answer them.
SKIPPED = {"restore"}


def generated_text(seed):
    """Lines of Italian-like words with accents, sentences, tabs, runs of spaces, markup and
    entities, empty and repeated lines, and lines longer than 220 characters."""
    rng = random.Random(seed)
    words = ["la", "casa", "perché", "città", "più", "così", "però", "caffè", "è", "già", "Anna",
             "Roma", "<b>", "</b>", "&egrave;", "&amp;", "riga", "testo", "3.5", "1998", "l'altro",
             "ÄÉ", "ñandú", "Ç", "«sì»", "½", "░▒▓", "│", "α", "ß"]
    lines = []
    for _ in range(120):
        if rng.random() < 0.1:
            lines.append("")
            continue
        count = rng.choice([3, 8, 15, 60, 90])
        line = ""
        for _ in range(count):
            line += rng.choice(words) + rng.choice([" ", " ", "  ", "\t", ". ", ", ", "! ", "? "])
        lines.append(line.rstrip(" "))
        if rng.random() < 0.1:
            lines.append(lines[-1])
    return "\n".join(lines) + "\n"


def in_form(text, encoding, line_end):
    return text.replace("\n", line_end).encode(encoding)


def run(cwd, op, content):
    os.makedirs(cwd)
    with open(os.path.join(cwd, "T.TXT"), "wb") as f:
        f.write(content)
    answers = {"to": DESTINATION} if op.writes == "to" else {}
    keys = op.keys(**answers) + " " * 40 + "\x1bS"
    code, screen, err = e2e.piped(["T.TXT"], keys, cwd)
    files = {}
    for name in sorted(os.listdir(cwd)):
        if name.upper() not in ("T.BAK",):
            with open(os.path.join(cwd, name), "rb") as f:
                files[name] = f.read()
    # The menu's file line names the form; the rest of the screen is the operation's.
    screen = "\n".join(row for row in screen.split("\n") if "File di Testo:" not in row)
    return code, screen, files, err


def changed_into(data, encoding, line_end):
    text = data.decode("cp437")
    if line_end == "\n":
        text = text.replace("\r\n", "\n")
    return text.encode(encoding)


@e2e.check
def every_operation_gives_the_dos_result_in_the_text_form(cwd):
    failures = []
    for seed in (1, 2):
        dos = in_form(generated_text(seed), "cp437", "\r\n")
        for name, op in sorted(e2e._operations.items()):
            if name in SKIPPED:
                continue
            code, screen, files, err = run(os.path.join(cwd, f"{name}-{seed}-dos"), op, dos)
            for form, (encoding, line_end) in FORMS.items():
                got = run(os.path.join(cwd, f"{name}-{seed}-{form}"), op, in_form(generated_text(seed), encoding, line_end))
                expected_files = {n: changed_into(d, encoding, line_end) for n, d in files.items()}
                if got[0] != code:
                    failures.append(f"{name} {form}: stato {got[0]} invece di {code} ({got[3]})")
                for n in sorted(set(expected_files) | set(got[2])):
                    if got[2].get(n) != expected_files.get(n):
                        failures.append(f"{name} {form}: il file {n} differisce")
                if got[1] != screen:
                    failures.append(f"{name} {form}: lo schermo differisce")
    assert not failures, "\n".join(failures)


if __name__ == "__main__":
    e2e.run()
