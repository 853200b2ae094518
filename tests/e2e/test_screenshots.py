#!/usr/bin/env python3
"""The README's pictures can be made again: tools/screenshots.py on the real program.

First the drawing alone, on a capture written here: the terminal's colour numbers must come out
as the PC colours they stand for (terminal colour 4 is the PC's blue, 1 its red). Then every
scene of the script against the built program, into a temporary directory.

Usage: test_screenshots.py PATH/zorva
Exit status 77 (skipped) when tmux, Pillow (python3-pil) or the DejaVu font is missing. Pillow
comes with the system's Python, so the test runs itself again under it when the Python that
started it lacks Pillow.
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

SYSTEM_PYTHON = "/usr/bin/python3"
TOOLS = Path(__file__).resolve().parents[2] / "tools"


def have_pillow():
    try:
        import PIL  # noqa: F401
    except ImportError:
        return False
    return True


# Pillow comes with the system's Python: run again under it when this Python lacks Pillow.
if not have_pillow() and os.path.exists(SYSTEM_PYTHON) \
        and os.path.realpath(sys.executable) != os.path.realpath(SYSTEM_PYTHON):
    os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON, __file__] + sys.argv[1:])

import zorva_e2e as e2e  # noqa: E402

sys.path.insert(0, str(TOOLS))
import screenshots  # noqa: E402

BLUE, RED, LIGHT_CYAN, BLACK, GREY = (0, 0, 0xAA), (0xAA, 0, 0), (0x55, 0xFF, 0xFF), (0, 0, 0), (0xAA, 0xAA, 0xAA)


def needs_the_drawing():
    if not have_pillow():
        e2e.skip("Pillow (python3-pil) non installato")
    if not screenshots.FONT.exists():
        e2e.skip(f"{screenshots.FONT} non installato")


def picture(path):
    from PIL import Image
    return Image.open(path).convert("RGB")


def cell_pixels(image, column, row):
    """The colours found in one cell of a picture."""
    width, height = image.width // screenshots.COLUMNS, image.height // screenshots.ROWS
    box = image.crop((column * width, row * height, (column + 1) * width, (row + 1) * height))
    return {colour for _, colour in box.getcolors(width * height)}


@e2e.check
def colours_drawn_as_the_pc_colours(cwd):
    needs_the_drawing()
    # Row 0: blue background (terminal 44) with light cyan (96), then the default colours;
    # row 1: red (41) carried on from an SGR state that is not repeated, then a 256-colour and an
    # RGB background; row 2: reverse video of the default colours.
    capture = ("\x1b[44;96mA \x1b[0m \n"
               "\x1b[41m \x1b[48;5;4m \x1b[48;2;0;0;170m \x1b[0m\n"
               "\x1b[7m \x1b[0m\n")
    grid = screenshots.parse_capture(capture)
    path = Path(cwd, "prova.png")
    screenshots.render(grid, None, path)
    image = picture(path)
    cases = [((0, 0), {BLUE, LIGHT_CYAN}), ((1, 0), {BLUE}), ((2, 0), {BLACK}),
             ((0, 1), {RED}), ((1, 1), {BLUE}), ((2, 1), {BLUE}), ((0, 2), {GREY}), ((5, 5), {BLACK})]
    for (column, row), expected in cases:
        found = cell_pixels(image, column, row)
        if expected == {BLUE, LIGHT_CYAN}:
            assert BLUE in found and LIGHT_CYAN in found, f"cella {column},{row}: {found}"
        else:
            assert found == expected, f"cella {column},{row}: attesi {expected}, trovati {found}"
    assert screenshots.plain_text(grid).startswith("A\n\n\n"), screenshots.plain_text(grid)


@e2e.check
def every_scene_made_again(cwd):
    needs_the_drawing()
    if shutil.which("tmux") is None:
        e2e.skip("tmux non installato")
    out = Path(cwd)
    done = subprocess.run([SYSTEM_PYTHON if os.path.exists(SYSTEM_PYTHON) else sys.executable,
                           str(TOOLS / "screenshots.py"), "--binary", e2e.binary(), "--out", str(out)],
                          capture_output=True, text=True, timeout=600)
    assert done.returncode == 0, f"screenshots.py non riuscito:\n{done.stdout}{done.stderr}"
    size = None
    for name in screenshots.SCENES:
        image = picture(out / f"{name}.png")
        size = size or image.size
        assert image.size == size, f"{name}.png ha misure diverse: {image.size}"
    menu = (out / "menu.txt").read_text(encoding="utf-8")
    assert "OPERAZIONI POSSIBILI:" in menu and "[Z] Imposta N Caratteri per Riga" in menu, menu
    # The menu is drawn on blue: colours came from the real terminal, not a plain capture.
    blank_cell = cell_pixels(picture(out / "menu.png"), 79, 22)
    assert blank_cell == {BLUE}, f"lo sfondo del menù non è blu: {blank_cell}"


if __name__ == "__main__":
    e2e.run()
