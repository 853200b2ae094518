# Operations '1'-'5' (case changes, empty lines) against tr where it does the same, and against
# the floor of every rewrite: the backup, one pass that reads the text and writes it anew, and the
# rename.
DD = {"dd floor": DD_FLOOR}
DD_LIMIT = {"dd floor": 1.2}
GROUPS = {
    "lower": (zorva("1 \\033S"), {"tr A-Z a-z": "tr A-Z a-z < F > OUT", **DD}, {"tr A-Z a-z": 1.0, **DD_LIMIT}),
    "upper": (zorva("2 \\033S"), {"tr a-z A-Z": "tr a-z A-Z < F > OUT", **DD}, {"tr a-z A-Z": 1.0, **DD_LIMIT}),
    "capital-lines": (zorva("3 \\033S"), DD, DD_LIMIT),
    "empty-lines": (zorva("4 \\033S"), DD, DD_LIMIT),
    "capital-sentences": (zorva("5 \\033S"), DD, DD_LIMIT),
}
