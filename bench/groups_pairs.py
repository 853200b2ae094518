# Operations 'H', 'R' and 'F' against the common tools that do the nearest thing.
# 'H' runs both its passes on an HTML page (bench/gen_html.py) with the shipped ZORVA.HTM;
# sed removes the tags only. 'R' scrambles every byte and shows two byte sums; sum reads the file
# once. 'F' applies ten pairs through the line frame, against the floor of the frame's copies;
# 'H' is held to the floor of every rewrite too (backup, one read-write pass, rename). The program's
# run that only makes the backup and leaves shows what the backup alone costs.
import os
import sys

HTML_PAGE = ([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_html.py")], 64)
BACKUP_ONLY = zorva("\\033S")

# Ten pairs on frequent words of the generated text (one replacement every 25 bytes), one that
# grows its word and one that deletes; and the first ten pairs of the shipped sample, which mend
# rare misspellings, as a pair file of corrections mostly does. Each pair file is written beside
# the text and named at the question with one letter.
FREQUENT = ("la LA", "casa dimora", "del dello", "_e_ _ed_", "il lo", "sole Sole", "per PER",
            "di_un di_una", "che ", "testo testo_scritto")


def pair_file_command(pairs):
    return "printf '" + "\\r\\n".join(pairs) + "\\r\\n' > P && " + zorva("FP\\r \\033S")


SAMPLE = os.path.join(os.path.dirname(ZORVA), "ZORVA.SOS")

GROUPS = {
    "html": (zorva("H \\033S"), {"sed 's/<[^>]*>//g'": "sed 's/<[^>]*>//g' F > OUT", "dd floor": DD_FLOOR,
                                  "zorva, backup only": BACKUP_ONLY},
             {"sed 's/<[^>]*>//g'": 1.0, "dd floor": 1.2}, HTML_PAGE),
    "scramble": (zorva("R1C \\033S"), {"sum": "sum F > /dev/null", "zorva, backup only": BACKUP_ONLY},
                 {"sum": 1.0}),
    "pairs": (pair_file_command(FREQUENT), {"floor": FLOOR, "zorva, backup only": BACKUP_ONLY}, {"floor": 1.0}),
    "pairs_sample": (f"head -n 10 {SAMPLE} > P && " + zorva("FP\\r \\033S"), {"floor": FLOOR},
                     {"floor": 2.0}),
}
