#!/usr/bin/python3
"""Pictures of the program as a person sees it, for the README.

Each scene starts the real program in a real terminal (tmux, 80x25, TERM=xterm-256color) on a
scratch copy of the sample files, types its keys, waits for the screen it expects, and captures
the pane with its colours (capture-pane -e). The capture becomes NAME.png, drawn with Pillow in
DejaVu Sans Mono with the PC's sixteen colours, and NAME.txt, the plain text of the same screen.
A screen that does not appear is an error: the script stops, shows what the terminal held, and
exits with status 1. Nothing is skipped.

    tools/screenshots.py                       # every scene into docs/images, from build/zorva
    tools/screenshots.py --out DIR menu        # only the scene "menu"
    tools/screenshots.py --binary PATH/zorva

Needs tmux, python3-pil and fonts-dejavu-core (Debian); run it with the system's Python, which
is the one that sees python3-pil.
"""
import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FONT = Path("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")
FONT_SIZE = 20  # DejaVu Sans Mono advances 0.602 em: 12 pixels a cell, box lines join
ROWS, COLUMNS = 25, 80
WAIT_SECONDS = 15

# ---- Scenes ----
# A step is ("wait", text): the text must appear on some row; ("keys", name...): tmux key names;
# ("type", text): literal text; ("exit",): the program must end. The capture is taken after the
# last step.

SCENES = {
    "menu": (["LETTERA.TXT"], [("wait", "OPERAZIONI POSSIBILI:")]),
    "sintassi": (["?"], [("wait", "Sintassi di Lancio"), ("exit",)]),
    "domande_z": (["LETTERA.TXT"], [
        ("wait", "OPERAZIONI POSSIBILI:"), ("type", "z"),
        ("wait", "Max.Num.Car."), ("type", "60"), ("keys", "Enter"),
        ("wait", "preservati"),
    ]),
    "contenuto": (["LETTERA.TXT"], [
        ("wait", "OPERAZIONI POSSIBILI:"), ("type", "v"),
        ("wait", "CONTENUTO DEL FILE:"), ("wait", "PAUSA"),
    ]),
    "anteprima": (["LETTERA.TXT"], [
        ("wait", "OPERAZIONI POSSIBILI:"), ("type", "s"),
        ("wait", "righe per pagina"), ("type", "20"), ("keys", "Enter"),
        ("wait", "caratteri per riga"), ("type", "64"), ("keys", "Enter"),
        ("wait", "nel taglio linee lunghe"), ("keys", "Enter"),
        ("wait", "numerazione"), ("keys", "Enter"),
        ("wait", "Espulsione"), ("keys", "Enter"),
        ("wait", "linee da sole"), ("keys", "Enter"),
        ("wait", "file su cui stampare"), ("type", "NUL"), ("keys", "Enter"),
        ("wait", "prima di ogni linea"), ("keys", "Enter"),
        ("wait", "dopo ogni linea"), ("keys", "Enter"),
        ("wait", "DI STAMPA"), ("type", "a"),
        ("wait", "ANTEPRIMA:"),
    ]),
}

# ---- Colours ----

# The sixteen colours in terminal (ANSI) order, with the values of the PC's colour text screen.
ANSI16 = [
    (0x00, 0x00, 0x00), (0xAA, 0x00, 0x00), (0x00, 0xAA, 0x00), (0xAA, 0x55, 0x00),
    (0x00, 0x00, 0xAA), (0xAA, 0x00, 0xAA), (0x00, 0xAA, 0xAA), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0xFF, 0x55, 0x55), (0x55, 0xFF, 0x55), (0xFF, 0xFF, 0x55),
    (0x55, 0x55, 0xFF), (0xFF, 0x55, 0xFF), (0x55, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
DEFAULT_FG, DEFAULT_BG = 7, 0
CUBE_LEVELS = (0, 95, 135, 175, 215, 255)


def xterm256(index):
    if index < 16:
        return ANSI16[index]
    if index < 232:
        index -= 16
        return CUBE_LEVELS[index // 36], CUBE_LEVELS[index // 6 % 6], CUBE_LEVELS[index % 6]
    grey = 8 + 10 * (index - 232)
    return grey, grey, grey


class Pen:
    """The SGR state while a captured row is read. Colours are an index (0-255) or an RGB tuple."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.fg, self.bg, self.bold, self.reverse = DEFAULT_FG, DEFAULT_BG, False, False

    def apply(self, parameters):
        values = [int(p) if p else 0 for p in parameters.split(";")] if parameters else [0]
        i = 0
        while i < len(values):
            v = values[i]
            if v in (38, 48):
                colour, used = extended_colour(values[i + 1:])
                if v == 38:
                    self.fg = colour
                else:
                    self.bg = colour
                i += 1 + used
                continue
            if v == 0:
                self.reset()
            elif v == 1:
                self.bold = True
            elif v == 22:
                self.bold = False
            elif v == 7:
                self.reverse = True
            elif v == 27:
                self.reverse = False
            elif 30 <= v <= 37:
                self.fg = v - 30
            elif 90 <= v <= 97:
                self.fg = v - 90 + 8
            elif v == 39:
                self.fg = DEFAULT_FG
            elif 40 <= v <= 47:
                self.bg = v - 40
            elif 100 <= v <= 107:
                self.bg = v - 100 + 8
            elif v == 49:
                self.bg = DEFAULT_BG
            # Blink, underline and the rest do not change a still picture's colours.
            i += 1

    def colours(self):
        """(foreground RGB, background RGB) of a cell drawn now."""
        fg = self.fg + 8 if self.bold and isinstance(self.fg, int) and self.fg < 8 else self.fg
        pair = (rgb(fg), rgb(self.bg))
        return pair[::-1] if self.reverse else pair


def extended_colour(values):
    """The colour of a 38/48 sequence and how many values it used after the 38 or 48."""
    if values[:1] == [5] and len(values) >= 2:
        return values[1], 2
    if values[:1] == [2] and len(values) >= 4:
        return tuple(values[1:4]), 4
    raise ValueError(f"colore SGR non riconosciuto: {values}")


def rgb(colour):
    return colour if isinstance(colour, tuple) else xterm256(colour)


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def parse_capture(text):
    """Rows of cells (character, foreground RGB, background RGB) from `capture-pane -p -e -N`.

    The pen carries over from one row to the next, as tmux writes only the changes."""
    pen = Pen()
    grid = []
    for line in text.split("\n")[:ROWS]:
        row = []
        i = 0
        while i < len(line):
            m = SGR.match(line, i)
            if m:
                pen.apply(m.group(1))
                i = m.end()
                continue
            if line[i] == "\x1b":
                raise ValueError(f"sequenza non riconosciuta nella cattura: {line[i:i + 12]!r}")
            row.append((line[i],) + pen.colours())
            i += 1
        blank = (" ",) + (rgb(DEFAULT_FG), rgb(DEFAULT_BG))
        grid.append((row + [blank] * COLUMNS)[:COLUMNS])
    while len(grid) < ROWS:
        grid.append([(" ", rgb(DEFAULT_FG), rgb(DEFAULT_BG))] * COLUMNS)
    return grid


# ---- Drawing ----

def render(grid, cursor, path):
    """Draws the cells as a PNG; cursor is (column, row) counted from 0, or None when hidden."""
    from PIL import Image, ImageDraw, ImageFont

    font = ImageFont.truetype(str(FONT), FONT_SIZE)
    ascent, descent = font.getmetrics()
    width, height = int(round(font.getlength("M"))), ascent + descent
    image = Image.new("RGB", (COLUMNS * width, ROWS * height), rgb(DEFAULT_BG))
    draw = ImageDraw.Draw(image)
    for y, row in enumerate(grid):
        for x, (char, fg, bg) in enumerate(row):
            left, top = x * width, y * height
            draw.rectangle([left, top, left + width - 1, top + height - 1], fill=bg)
            if char != " ":
                draw.text((left, top + ascent), char, font=font, fill=fg, anchor="ls")
    if cursor is not None:
        x, y = cursor
        if 0 <= x < COLUMNS and 0 <= y < ROWS:
            fg = grid[y][x][1]
            draw.rectangle([x * width, (y + 1) * height - 3, (x + 1) * width - 1, (y + 1) * height - 1], fill=fg)
    image.save(path, optimize=True)


def plain_text(grid):
    return "\n".join("".join(cell[0] for cell in row).rstrip() for row in grid) + "\n"


# ---- The terminal ----

class Terminal:
    """One tmux server with one 80x25 session running the program in `cwd`."""

    def __init__(self, binary, args, cwd):
        self.socket = "zorva-foto-" + uuid.uuid4().hex[:8]
        self.status_file = Path(cwd) / ".stato-uscita"
        command = " ".join(shlex.quote(a) for a in [str(binary)] + args)
        shell = (f"cd {shlex.quote(str(cwd))} && env TERM=xterm-256color COLORTERM=truecolor LANG=C.UTF-8 {command}; "
                 f"echo $? > {shlex.quote(str(self.status_file))}; sleep 600")
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS), shell)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True, check=True,
                              text=True).stdout

    def rows(self):
        return self.tmux("capture-pane", "-p").split("\n")[:ROWS]

    def wait_for(self, text):
        deadline = time.time() + WAIT_SECONDS
        while time.time() < deadline:
            if any(text in row for row in self.rows()):
                return
            time.sleep(0.05)
        raise SceneFailed(f"non compare {text!r}", self.rows())

    def wait_exit(self):
        deadline = time.time() + WAIT_SECONDS
        while time.time() < deadline:
            if self.status_file.exists() and self.status_file.read_text().strip():
                return
            time.sleep(0.05)
        raise SceneFailed("il programma non è terminato", self.rows())

    def capture(self):
        colours = self.tmux("capture-pane", "-p", "-e", "-N")
        x, y, shown = self.tmux("display", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return colours, ((int(x), int(y)) if shown == "1" else None)

    def close(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)


class SceneFailed(Exception):
    def __init__(self, reason, rows):
        super().__init__(reason)
        self.rows = rows


def settle(terminal):
    """Waits until the screen stops changing, so that the capture is not taken mid-draw."""
    previous = None
    for _ in range(40):
        current = terminal.tmux("capture-pane", "-p", "-e", "-N")
        if current == previous:
            return
        previous = current
        time.sleep(0.1)


def shoot(name, binary, out_dir):
    args, steps = SCENES[name]
    work = Path(tempfile.mkdtemp(prefix="zorva-foto-"))
    terminal = None
    try:
        subprocess.run([sys.executable, str(ROOT / "samples" / "make_samples.py"), str(work)], check=True)
        terminal = Terminal(binary, args, work)
        for step in steps:
            if step[0] == "wait":
                terminal.wait_for(step[1])
            elif step[0] == "exit":
                terminal.wait_exit()
            elif step[0] == "keys":
                terminal.tmux("send-keys", *step[1:])
            elif step[0] == "type":
                terminal.tmux("send-keys", "-l", step[1])
        settle(terminal)
        colours, cursor = terminal.capture()
        grid = parse_capture(colours)
        render(grid, cursor, out_dir / f"{name}.png")
        (out_dir / f"{name}.txt").write_text(plain_text(grid), encoding="utf-8")
    finally:
        if terminal:
            terminal.close()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description="Immagini dello schermo di ZORVA per il README.")
    parser.add_argument("--binary", type=Path, default=ROOT / "build" / "zorva")
    parser.add_argument("--out", type=Path, default=ROOT / "docs" / "images")
    parser.add_argument("scenes", nargs="*", metavar="SCENA", help=f"fra: {', '.join(SCENES)} (tutte se nessuna)")
    options = parser.parse_args()

    unknown = [s for s in options.scenes if s not in SCENES]
    if unknown:
        parser.error(f"scene sconosciute: {', '.join(unknown)}")
    missing = [what for what, ok in (("tmux", shutil.which("tmux")), (str(FONT), FONT.exists()),
                                     ("python3-pil", pil_available()), (str(options.binary), options.binary.exists()))
               if not ok]
    if missing:
        sys.exit("screenshots: manca " + ", ".join(missing))

    options.out.mkdir(parents=True, exist_ok=True)
    for name in options.scenes or SCENES:
        try:
            shoot(name, options.binary.resolve(), options.out)
        except SceneFailed as failure:
            print(f"screenshots: scena {name!r}: {failure}; lo schermo era:", file=sys.stderr)
            print("\n".join(failure.rows), file=sys.stderr)
            sys.exit(1)
        print(f"{options.out / name}.png")


def pil_available():
    try:
        import PIL  # noqa: F401
        return True
    except ImportError:
        return False


if __name__ == "__main__":
    main()
