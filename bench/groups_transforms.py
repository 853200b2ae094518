# The byte-wise filters and the line filters against the common tool nearest to each, and against
# the floor of every rewrite: the backup, one pass that reads the text and writes it anew, and the
# rename. The generated text is code page 437, where iconv meets bytes that Windows-1252 lacks: -c
# lets it go on through the whole file instead of stopping there. The keys answer the questions as
# a user would; a script's keys are not paced, so the answers cost nothing but their reading.
DD = {"dd floor": DD_FLOOR}
DD_LIMIT = {"dd floor": 1.2}
ICONV = "iconv -c -f CP1252 -t CP437//TRANSLIT"
GROUPS = {
    "convert": (zorva("CS\\r\\r \\033S"), {ICONV: f"{ICONV} < F > OUT", **DD}, {ICONV: 1.0, **DD_LIMIT}),
    "width": (zorva("Z\\rN \\033S"), {"fold -s -w 80": "fold -s -w 80 < F > OUT", **DD},
              {"fold -s -w 80": 1.0, **DD_LIMIT}),
    "contract": (zorva("O1N \\033S"), DD, DD_LIMIT),
    "squeeze-cr": (zorva("U \\033S"), {"tr -s '\\r'": "tr -s '\\r' < F > OUT", **DD},
                   {"tr -s '\\r'": 1.0, **DD_LIMIT}),
    "squeeze-spaces": (zorva("Y \\033S"), {"tr -s ' '": "tr -s ' ' < F > OUT", **DD},
                       {"tr -s ' '": 1.0, **DD_LIMIT}),
    "tabs": (zorva("9\\r \\033S"), {"sed 's/\\t/        /g'": "sed 's/\\t/        /g' < F > OUT", **DD},
             {"sed 's/\\t/        /g'": 1.0, **DD_LIMIT}),
    "repeats": (zorva("D \\033S"), {"uniq": "uniq < F > OUT", **DD}, {"uniq": 1.0, **DD_LIMIT}),
}
