# Operation '2' (upper case) against tr and the floor of the line frame's passes.
GROUPS = {
    "upper": (zorva("2 \\033S"), {"tr a-z A-Z": "tr a-z A-Z < F > OUT", "floor": FLOOR},
              {"tr a-z A-Z": 1.0, "floor": 1.25}),
}
