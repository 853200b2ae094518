#!/usr/bin/env python3
"""Writes a deterministic HTML page of about the asked size as a DOS text (code page 437, CR LF): an
Italian article with headings, paragraphs, links and inline markup, the entities of the shipped
ZORVA.HTM, and paragraphs kept on one line of up to 1,500 bytes, so that tags and entities
straddle the 220-byte chunks. Every '&' begins a known entity, so 'H' runs without a warning.

Usage: gen_html.py BYTES [SEED] > FILE
"""
import random
import sys

WORDS = ("la casa del mare era bianca e il sole entrava dalle finestre lettera Anna Roma Milano "
         "scrivere testo righe parole sempre quando questo quello nostro lavoro giorno notte strada "
         "libro pagina un una di che non con per").split()
ACCENTED = ["perch&eacute;", "citt&agrave;", "pi&ugrave;", "cos&igrave;", "per&ograve;",
            "caff&egrave;", "&egrave;", "gi&agrave;", "virt&ugrave;", "l&rsquo;altro",
            "&laquo;bene&raquo;", "10&nbsp;km", "fine&hellip;", "Marco &amp; Anna", "l&#39;anno"]
INLINE = [("<b>", "</b>"), ("<i>", "</i>"), ("<em>", "</em>"), ('<span class="nota">', "</span>"),
          ('<a href="pagina{n}.htm" title="Pagina {n}">', "</a>")]


def sentence(rng):
    words = []
    for _ in range(rng.randint(4, 14)):
        roll = rng.random()
        if roll < 0.15:
            words.append(rng.choice(ACCENTED))
        elif roll < 0.25:
            opening, closing = rng.choice(INLINE)
            n = rng.randint(1, 999)
            words.append(opening.format(n=n) + rng.choice(WORDS) + closing)
        else:
            words.append(rng.choice(WORDS))
    text = " ".join(words)
    return text[0].upper() + text[1:] + "."


def paragraph_lines(rng):
    kind = rng.random()
    if kind < 0.1:
        return [f"<h2 id=\"s{rng.randint(1, 9999)}\">{sentence(rng)}</h2>"]
    if kind < 0.3:
        # a paragraph on one long line, as pages often come
        text = " ".join(sentence(rng) for _ in range(rng.randint(3, 14)))
        return [f"<p>{text[:1500]}</p>"]
    lines = ["<p>"] + [sentence(rng) + ("<br>" if rng.random() < 0.2 else "") for _ in range(rng.randint(2, 6))]
    return lines + ["</p>"]


def main():
    target = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1998)
    out = sys.stdout.buffer
    head = "<html>\n<head><title>Pagina di prova</title></head>\n<body>\n"
    written = 0
    chunk = [head]
    while written < target:
        for line in paragraph_lines(rng):
            chunk.append(line + "\n")
        if len(chunk) > 2000:
            data = "".join(chunk).replace("\n", "\r\n").encode("cp437")
            out.write(data)
            written += len(data)
            chunk = []
    out.write("".join(chunk + ["</body>\n</html>\n"]).replace("\n", "\r\n").encode("cp437"))


if __name__ == "__main__":
    main()
