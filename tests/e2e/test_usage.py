"""The usage screen as a person sees it: in a real terminal with its colours, and in piped mode."""
import zorva_e2e as e2e


def check_rows(rows):
    text = "\n".join(rows)
    assert "*** ZORVA - " in text and "v8.1 ***" in text, text
    assert "ZORVA serve per eseguire trasformazioni su file di testo." in text, text
    assert "    ZORVA  [NomeFile] [/Globale]  [/Stampa] [/Beep] [/?]" in text, text
    assert "anche i caratteri jolly \"*\" e \"?\" per indicare più file)." in text, text
    assert "successivo premendo il tasto [ESC] nel menù)  a meno che non si" in text, text
    assert "Se si passa \"/Beep\" (o \"/B\") si abiliteranno i suoni." in text, text


@e2e.check
def in_a_terminal(cwd):
    term = e2e.Tmux(["/?"], cwd)
    try:
        assert term.exit_status() == 0
        rows = term.screen()
        check_rows(rows)
        coloured = term.screen_colours()
        row = next(r for r in coloured if "Sintassi di Lancio" in r)
        # Red (4) for the heading; the terminal shows the PC colours as it can.
        assert e2e.colour_of(row, "Sintassi") != "", row
        syntax = next(r for r in coloured if "NomeFile" in r)
        assert e2e.colour_of(syntax, "NomeFile") != e2e.colour_of(syntax, "[NomeFile"), syntax
    finally:
        term.close()


@e2e.check
def piped_help_and_version(cwd):
    for option in ("?", "--help", "/?"):
        code, screen, _ = e2e.piped([option], b"", cwd)
        assert code == 0, (option, code)
        check_rows(screen.split("\n"))
    code, screen, _ = e2e.piped(["--version"], b"", cwd)
    assert code == 0 and "ZORVA 8.1" in screen, screen


if __name__ == "__main__":
    e2e.run()
