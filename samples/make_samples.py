#!/usr/bin/env python3
"""Writes the sample files of the project: a DOS letter and a short HTML page.

The texts below are the source; the files are their DOS form (code page 437, CR LF), so that
the bytes are the same on every machine. Run again after changing a text:

    samples/make_samples.py            # writes samples/LETTERA.TXT and samples/PAGINA.HTM
    samples/make_samples.py DIR        # writes them into DIR
"""
import os
import sys

# A letter to try every operation on: accented letters, a lower-case line start, sentences that
# begin after a full stop in lower case, double spaces, runs of empty lines, a table laid out
# with tabs, a line repeated right after itself and lines long enough to re-wrap.
LETTERA = """\
Milano, 12 marzo 1994


Gentile signora Rossi,

la ringrazio della sua lettera e delle fotografie della gita al lago.  Perché
non mi ha detto prima che sarebbe venuta anche sua sorella? avrei preparato
la camera più grande, quella che dà sul giardino.

qui da noi la primavera è arrivata presto: il pesco è già fiorito e la sera
si può cenare all'aperto. il mio nipotino va a scuola da solo e dice che da
grande farà il pilota d'aereo, o forse il cuoco; chissà.

Le mando, come d'accordo, il conto delle spese per la casa al mare:

Voce\t\tImporto\t\tNote
Affitto\t\t450.000\t\tluglio e agosto
Luce e gas\t 85.000\t\tbolletta di giugno
Pulizie\t\t 60.000\t\tdue volte al mese
Totale\t\t595.000

Mi farà sapere se le cifre tornano.  Verrò a trovarla a Pasqua, se il tempo
lo permette, e porterò la torta di mele che le piacque tanto: «una delizia»,
disse suo marito, e ne mangiò tre fette.



Con i più cari saluti,
                                                      Giovanna Bianchi

P.S. Saluti anche al signor Rossi.
P.S. Saluti anche al signor Rossi.
"""

# A page for the HTML operation: tags on their own lines and inside the text, and the entities
# of Italian text written as HTML writes them.
PAGINA = """\
<html>
<head><title>Gita al lago</title></head>
<body>
<h1>Gita al lago di Como</h1>
<p>Domenica siamo andati al lago: il tempo &egrave; stato bellissimo
e abbiamo pranzato in una trattoria sul porto.</p>
<p>Il men&ugrave;: risotto al pesce persico, <b>caff&egrave;</b> e torta
di mele. Perch&eacute; non venite anche voi, la prossima volta?</p>
<ul>
<li>Partenza alle 8 dalla stazione</li>
<li>Ritorno alle 19 &amp; cena a casa</li>
</ul>
<p>&laquo;Chi va piano va sano e va lontano&raquo;, diceva il nonno.</p>
</body>
</html>
"""

SAMPLES = {"LETTERA.TXT": LETTERA, "PAGINA.HTM": PAGINA}


def dos_bytes(text):
    """A text as a DOS file: code page 437 bytes, every line ended by CR LF."""
    return text.replace("\n", "\r\n").encode("cp437")


def write_samples(directory):
    for name, text in SAMPLES.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(dos_bytes(text))


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write_samples(target)
