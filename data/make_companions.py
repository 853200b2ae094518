#!/usr/bin/env python3
"""Writes the companion files that ship beside the program, as DOS text (code page 437, CR LF):

  ZORVA.HTM  the HTML entities that matter for Italian and Western text, one per line: the name
             without '&' and ';', a space, and its code page 437 character, or the nearest plain
             text where code page 437 has none (a text cannot hold a space: the program keeps 100
             lines and reads the second word only).
  ZORVA.SOS  a sample pair file: the search string, spaces, the replacement; '_' stands for a
             space. Its pairs mend accents typed as apostrophes, which the program offers to do
             by default, so each is one that cannot be mistaken inside a correct word.

Usage: data/make_companions.py [DIRECTORY]   (default: the directory of this script)
"""
import os
import sys

MAX_COMMANDS = 100
WORD_BYTES = 25

# Italian first: its accented letters (capitals that code page 437 lacks written the Italian way,
# with an apostrophe), then the signs of Italian typography; then the markup
# characters, then the letters and signs of the other Western languages, then the numeric forms
# that pages often use for the same characters.
ENTITIES = [
    ("agrave", "à"), ("egrave", "è"), ("eacute", "é"), ("igrave", "ì"), ("ograve", "ò"),
    ("ugrave", "ù"), ("Agrave", "A'"), ("Egrave", "E'"), ("Eacute", "É"), ("Igrave", "I'"),
    ("Ograve", "O'"), ("Ugrave", "U'"), ("oacute", "ó"), ("iacute", "í"), ("uacute", "ú"),
    ("aacute", "á"),
    ("laquo", "«"), ("raquo", "»"), ("rsquo", "'"), ("lsquo", "'"), ("ldquo", '"'),
    ("rdquo", '"'), ("bdquo", '"'), ("sbquo", "'"), ("hellip", "..."), ("ndash", "-"),
    ("mdash", "--"), ("euro", "EUR"), ("deg", "°"), ("ordf", "ª"), ("ordm", "º"),
    ("nbsp", "\u00a0"), ("middot", "·"), ("bull", "∙"), ("shy", ""),
    ("amp", "&"), ("lt", "<"), ("gt", ">"), ("quot", '"'), ("apos", "'"),
    ("ccedil", "ç"), ("Ccedil", "Ç"), ("ntilde", "ñ"), ("Ntilde", "Ñ"), ("auml", "ä"),
    ("Auml", "Ä"), ("ouml", "ö"), ("Ouml", "Ö"), ("uuml", "ü"), ("Uuml", "Ü"),
    ("euml", "ë"), ("iuml", "ï"), ("yuml", "ÿ"), ("szlig", "ß"), ("acirc", "â"),
    ("ecirc", "ê"), ("icirc", "î"), ("ocirc", "ô"), ("ucirc", "û"), ("aring", "å"),
    ("Aring", "Å"), ("aelig", "æ"), ("AElig", "Æ"), ("atilde", "a"), ("otilde", "o"),
    ("oslash", "o"), ("Oslash", "O"), ("Aacute", "A"), ("Iacute", "I"), ("Oacute", "O"),
    ("Uacute", "U"), ("Ecirc", "E"), ("oelig", "oe"), ("OElig", "OE"),
    ("iexcl", "¡"), ("iquest", "¿"), ("pound", "£"), ("cent", "¢"), ("yen", "¥"),
    ("copy", "(c)"), ("reg", "(R)"), ("trade", "(TM)"), ("sect", "par."), ("micro", "µ"),
    ("plusmn", "±"), ("times", "x"), ("divide", "÷"), ("frac12", "½"), ("frac14", "¼"),
    ("frac34", "3/4"), ("sup2", "²"),
    ("#39", "'"), ("#34", '"'), ("#38", "&"), ("#160", "\u00a0"), ("#8217", "'"),
    ("#8220", '"'), ("#8221", '"'), ("#8211", "-"), ("#8230", "..."),
]

PAIRS = [
    ("perche'", "perché"), ("poiche'", "poiché"), ("affinche'", "affinché"),
    ("benche'", "benché"), ("purche'", "purché"), ("cosi'", "così"),
    ("gia'", "già"), ("piu'", "più"), ("puo'", "può"), ("pero'", "però"), ("cioe'", "cioè"),
    ("citta'", "città"), ("universita'", "università"), ("liberta'", "libertà"),
    ("virtu'", "virtù"), ("qual'e'", "qual_è"), ("qual'è", "qual_è"), ("pò", "po'"),
]


def dos_line(*words):
    data = " ".join(words).encode("cp437")
    return data + b"\r\n"


def check_word(word, what):
    data = word.encode("cp437")
    if len(data) > WORD_BYTES or b" " in data:
        sys.exit(f"{what} {word!r}: at most {WORD_BYTES} bytes and no space")


def html_commands():
    if len(ENTITIES) > MAX_COMMANDS:
        sys.exit(f"{len(ENTITIES)} entities: the program keeps only {MAX_COMMANDS}")
    names = [name for name, _ in ENTITIES]
    if len(set(names)) != len(names):
        sys.exit("an entity is listed twice")
    for name, text in ENTITIES:
        check_word(name, "entity")
        check_word(text, "text of " + name)
    # An entity that becomes nothing has no second word.
    return b"".join(dos_line(name, text) if text else dos_line(name) for name, text in ENTITIES)


def sample_pairs():
    for search, replacement in PAIRS:
        check_word(search, "search string")
        check_word(replacement, "replacement")
    # The replacements stand in one column, as the format allows any number of spaces.
    width = max(len(search) for search, _ in PAIRS) + 2
    return b"".join(dos_line(search.ljust(width - 1), replacement) for search, replacement in PAIRS)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, content in (("ZORVA.HTM", html_commands()), ("ZORVA.SOS", sample_pairs())):
        with open(os.path.join(target, name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    main()
