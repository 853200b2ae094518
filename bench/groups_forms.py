# Each operation on the bench text in UTF-8 with line feeds, against the same operation on the
# same text in DOS form (code page 437, carriage return and line feed): the other form may cost
# at most a quarter more. The UTF-8 copy U is made from the DOS text F before each run, untimed;
# the program reads both for the first time in the run, the form included.
# Written through a pipe, a file lies on disk in other pieces than a copy: U is copied into place
# as F is, so that both are read alike.
UTF8_LF = "iconv -f CP437 -t UTF-8 F | tr -d '\\r' > U.0 && cp U.0 U && rm U.0"
SAME_ON_DOS = "la stessa su testo DOS"

# name: the keys of the operation up to the program's end, as the other groups give them.
OPERATIONS = {
    "lower": "1 \\033S",
    "upper": "2 \\033S",
    "capital-lines": "3 \\033S",
    "empty-lines": "4 \\033S",
    "capital-sentences": "5 \\033S",
    "convert": "CS\\r\\r \\033S",
    "width": "Z\\rN \\033S",
    "contract": "O1N \\033S",
    "squeeze-cr": "U \\033S",
    "squeeze-spaces": "Y \\033S",
    "tabs": "9\\r \\033S",
    "repeats": "D \\033S",
    "html": "H \\033S",
    "index": "I\\r\\r\\r\\r\\r \\033S",
    "search": "P\\r\\r\\r\\r\\rcasa\\rR.TXT\\r \\033S",
    "foreign": "E\\r\\r\\r\\r\\r\\r\\r\\r\\rR.TXT\\r \\033S",
    "scramble": "R1C \\033S",
}

GROUPS = {
    f"{name}-utf8-lf": (zorva(keys, "U"), {SAME_ON_DOS: zorva(keys, "F")}, {SAME_ON_DOS: 1.25}, None, UTF8_LF)
    for name, keys in OPERATIONS.items()
}
