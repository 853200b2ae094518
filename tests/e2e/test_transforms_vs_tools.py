"""'Y', 'U', '9', 'D' and 'F' on a generated text, in piped mode, give what tr, sed and uniq give."""
import functools
import os
import subprocess

import zorva_e2e as e2e

# Pairs on frequent words, some acting on what others insert or join: sed applies its commands to
# each line one after the other, as the pairs are applied.
PAIRS = [("la", "LA"), ("casa", "dimora"), ("del", "dello"), (" e ", " ed "), ("il", "lo"), ("che ", ""),
         ("per", "PER"), ("di un", "di una"), ("che", ""), ("testo", "testo scritto"), ("LA", "la ")]
PAIR_FILE = b"".join(f"{a.replace(' ', '_')} {b.replace(' ', '_')}\r\n".encode() for a, b in PAIRS)
SED_PAIRS = "; ".join(f"s/{a}/{b}/g" for a, b in PAIRS)

# The operation with its answers, the tool that does the same, and files the operation reads.
CASES = [
    ("spaces", {}, ["tr", "-s", " "], {}),
    ("carriage_returns", {}, ["tr", "-s", "\r"], {}),
    ("tabs", {}, ["sed", "s/\t/        /g"], {}),  # the proposed 8 spaces
    ("repeated_lines", {}, ["uniq"], {}),  # lines over 220 bytes and their repeats included
    ("pairs", {"pairs": "p.sos"}, ["sed", SED_PAIRS], {"p.sos": PAIR_FILE}),
]


@functools.cache
def generated_text():
    """Made once for every check."""
    generator = os.path.join(os.path.dirname(e2e.binary()), "zorva_gen_text")
    if not os.path.exists(generator):
        e2e.skip("generatore di testo non costruito")
    text = subprocess.run([generator, "3000000"], capture_output=True, check=True).stdout
    # Whole lines only: the program ends a last line that has no line end, the tools do not.
    return text[:text.rfind(b"\r\n") + 2]


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def gives_what_the_tool_gives(keys, tool, files, cwd):
    text = generated_text()
    expected = subprocess.run(tool, input=text, capture_output=True, check=True).stdout
    path = os.path.join(cwd, "testo.txt")
    with open(path, "wb") as f:
        f.write(text)
    for name, content in files.items():
        with open(os.path.join(cwd, name), "wb") as f:
            f.write(content)
    # The closing pause answered, then the file is left.
    code, screen, err = e2e.piped(["testo.txt"], keys + " \x1bS", cwd)
    assert code == 0, (code, screen, err)
    with open(path, "rb") as f:
        result = f.read()
    assert result == expected, (f"{' '.join(tool)!r} differisce dal byte "
                                f"{first_difference(result, expected)}")


for name, answers, tool, files in CASES:
    e2e.check(functools.partial(gives_what_the_tool_gives, e2e.operation(name).keys(**answers), tool, files),
              name=name)


if __name__ == "__main__":
    e2e.run()
