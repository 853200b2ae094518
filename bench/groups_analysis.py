# Operations 'I' (word index) and 'P' (word search) against the usual shell tools on the same text.
# The index pipeline counts the same ASCII-folded words; the program must take at most a fifth of
# its time. The search must not be slower than grep listing the lines of the same whole word, a
# word the text holds.
WORD_COUNT = ("LC_ALL=C tr -cs 'A-Za-z' '\\n' < F | "
              "mawk '{ c[tolower($0)]++ } END { for (w in c) print c[w], w }' | sort -k2 > OUT")
GROUPS = {
    "index": (zorva("I\\r\\r\\r\\r\\r \\033S"), {"tr | mawk | sort": WORD_COUNT}, {"tr | mawk | sort": 0.2}),
    "search": (zorva("P\\r\\r\\r\\r\\rlettera\\rR.TXT\\r \\033S"),
               {"grep -a -n -w -i lettera": "grep -a -n -w -i lettera F > OUT"},
               {"grep -a -n -w -i lettera": 1.0}),
}
