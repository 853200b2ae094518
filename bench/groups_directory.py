# The directory search of a /Globale run that backs up every file and leaves at once, in a
# directory of 2000 small texts against the same run among 500: a search that costs the same for
# every entry it visits takes at most five times as long for four times the entries. The text F
# of every run is a small one, which the pattern leaves out.
import os

SMALL_TEXT = ([os.path.join(os.path.dirname(ZORVA), "zorva_gen_text")], 1)


def small_texts(directory, count):
    return (f"mkdir {directory} && seq -f '{directory}/N%05g.TXT' {count} | "
            "while read name; do printf 'riga di prova\\r\\n' > \"$name\"; done")


def global_run(directory):
    return f"cd {directory} && " + zorva("\\033S", "'*.TXT' /G")


GROUPS = {
    "directory": Group(global_run("D2000"), {"500 file": global_run("D500")}, {"500 file": 5.0},
                       source=SMALL_TEXT, setup=small_texts("D500", 500) + " && " + small_texts("D2000", 2000)),
}
