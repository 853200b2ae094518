# Operation 'S': the whole text formatted in continuous form, 80 columns, and printed to a file,
# against fold and the floor of the line frame's passes.
GROUPS = {
    "print": (zorva("S0\\r\\r\\rOUT\\r\\r\\rS \\033 \\033S"),
              {"fold -s -w 80": "fold -s -w 80 F > OUT", "floor": FLOOR}, {}),
}
