"""Texts of today's forms as a user meets them in a terminal: the menu says which form it found,
an operation keeps the form, and /Dos makes every text DOS text."""
import os

import zorva_e2e as e2e

UTF8_LF = "perché la città\nè bella €\n".encode()
CP437_LF = b"perch\x82\nla citt\x85\n"
DOS = e2e.dos("perché\n")


def file_line(term):
    return term.screen()[1].strip()


@e2e.check
def the_menu_names_the_form_found(cwd):
    cases = [("U.TXT", UTF8_LF, [], "File di Testo: U.TXT (UTF-8, righe LF)"),
             ("L.TXT", CP437_LF, [], "File di Testo: L.TXT (righe LF)"),
             ("C.TXT", "perché\r\n".encode(), [], "File di Testo: C.TXT (UTF-8)"),
             ("D.TXT", DOS, [], "File di Testo: D.TXT"),
             ("F.TXT", UTF8_LF, ["/Dos"], "File di Testo: F.TXT")]
    for name, content, options, shown in cases:
        with open(os.path.join(cwd, name), "wb") as f:
            f.write(content)
        term = e2e.Tmux([name] + options, cwd)
        try:
            term.wait_for("OPERAZIONI POSSIBILI")
            assert file_line(term) == shown, (name, term.screen()[:3])
            term.leave_menu()
            assert term.exit_status() == 0
        finally:
            term.close()


@e2e.check
def an_operation_keeps_the_form(cwd):
    path = os.path.join(cwd, "U.TXT")
    with open(path, "wb") as f:
        f.write(UTF8_LF)
    code, screen, err = e2e.piped(["U.TXT"], e2e.operation("upper_case").keys() + " \x1bS", cwd)
    assert code == 0, (code, err, screen)
    with open(path, "rb") as f:
        assert f.read() == "PERCHé LA CITTà\nè BELLA €\n".encode()
    with open(os.path.join(cwd, "U.BAK"), "rb") as f:
        assert f.read() == UTF8_LF


if __name__ == "__main__":
    e2e.run()
