"""'Y', 'U', '9' and 'D' on a generated text, in piped mode, give what tr, sed and uniq give."""
import os
import shutil
import subprocess

import zorva_e2e as e2e

# Menu keys with their answers, the closing pause, ESC and S; and the tool that does the same.
CASES = [
    ("Y", b"Y \x1bS", ["tr", "-s", " "]),
    ("U", b"U \x1bS", ["tr", "-s", "\r"]),
    ("9", b"9\r \x1bS", ["sed", "s/\t/        /g"]),  # the proposed 8 spaces
    ("D", b"D \x1bS", ["uniq"]),  # lines over 220 bytes and their repeats included
]


def generated_text():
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


def main():
    text = generated_text()
    for key, keys, tool in CASES:
        expected = subprocess.run(tool, input=text, capture_output=True, check=True).stdout
        cwd = e2e.scratch_dir()
        path = os.path.join(cwd, "testo.txt")
        with open(path, "wb") as f:
            f.write(text)
        code, screen, err = e2e.piped(["testo.txt"], keys, cwd)
        assert code == 0, (key, code, screen, err)
        with open(path, "rb") as f:
            result = f.read()
        assert result == expected, (f"'{key}' e {' '.join(tool)!r} differiscono dal byte "
                                    f"{first_difference(result, expected)}")
        shutil.rmtree(cwd)


if __name__ == "__main__":
    main()
