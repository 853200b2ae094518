# The byte-wise filters and the line filters against the common tool nearest to each, and against
# the floor of the line frame's passes. The generated text is code page 437, where iconv meets
# bytes that Windows-1252 lacks: -c lets it go on through the whole file instead of stopping there.
# The keys answer the questions as a user would; each field answered adds the line editor's pace
# of 5 hundredths per key ('C' has two fields, '9' and 'Z' one).
GROUPS = {
    "convert": (zorva("CS\\r\\r \\033S"),
                {"iconv -c -f CP1252 -t CP437//TRANSLIT": "iconv -c -f CP1252 -t CP437//TRANSLIT < F > OUT",
                 "floor": FLOOR},
                {"iconv -c -f CP1252 -t CP437//TRANSLIT": 1.0, "floor": 1.25}),
    "squeeze-cr": (zorva("U \\033S"), {"tr -s '\\r'": "tr -s '\\r' < F > OUT", "floor": FLOOR},
                   {"tr -s '\\r'": 1.0, "floor": 1.25}),
    "squeeze-spaces": (zorva("Y \\033S"), {"tr -s ' '": "tr -s ' ' < F > OUT", "floor": FLOOR},
                       {"tr -s ' '": 1.0, "floor": 1.25}),
    "tabs": (zorva("9\\r \\033S"), {"sed 's/\\t/        /g'": "sed 's/\\t/        /g' < F > OUT", "floor": FLOOR},
             {"sed 's/\\t/        /g'": 1.0, "floor": 1.25}),
    "repeats": (zorva("D \\033S"), {"uniq": "uniq < F > OUT", "floor": FLOOR}, {"uniq": 1.0, "floor": 1.25}),
    "width": (zorva("Z\\rN \\033S"), {"fold -s -w 80": "fold -s -w 80 < F > OUT", "floor": FLOOR},
              {"fold -s -w 80": 1.0, "floor": 1.5}),
}
