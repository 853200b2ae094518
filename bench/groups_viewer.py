# Operations 'V' and 'M': the first screenful of a large file, and paging through all of it.
# The program's own run that only makes the backup and leaves is the floor of the first
# screenful: the viewer reads one buffer before its first pause, so what it adds stays within the
# noise of the backup copy whatever the size of the file.
# Paging needs one key per pause: the pauses come after line 20 and then every 22 lines, and the
# lines are counted by their carriage returns (the generated text has no 0x1A).
PAGE_KEYS = ("n=$(tr -dc '\\r' < F | wc -c); p=$(( n < 20 ? 0 : (n - 20) / 22 + 1 )); "
             "{{ printf {key}; yes ' ' | head -n $((p + 2)) | tr -d '\\n'; printf '\\033S'; }}")
COUNT_LINES = "tr -dc '\\r' < F | wc -c > /dev/null"

GROUPS = {
    "view_first": (zorva("V\\033  \\033S"), {"zorva, backup only": zorva("\\033S")}, {"zorva, backup only": 1.5}),
    "view_all": (PAGE_KEYS.format(key="V") + f" | {ZORVA} F > /dev/null",
                 {"cp + cut -c1-80": f"cp F F.BAK && {COUNT_LINES} && cut -c1-80 F > /dev/null"}, {}),
    "view_numbered": (PAGE_KEYS.format(key="M") + f" | {ZORVA} F > /dev/null",
                      {"cp + cat -n | cut -c1-80": f"cp F F.BAK && {COUNT_LINES} && cat -n F | cut -c1-80 > /dev/null"},
                      {}),
}
