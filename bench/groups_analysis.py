# Operations 'I' (word index) and 'P' (word search) against the usual shell tools on the same text.
# The index pipeline counts the same ASCII-folded words; the program must take at most a fifth of
# its time. The search must not be slower than grep listing the lines of the same whole word, for
# a word the text holds and for one it lacks; its time includes the line editor's pacing of the
# 15 keys typed at its questions (about 0.75 s whatever the file), which the same keys on an empty
# text show.
import os
import random
import sys

WORD_COUNT = ("LC_ALL=C tr -cs 'A-Za-z' '\\n' < F | "
              "mawk '{ c[tolower($0)]++ } END { for (w in c) print c[w], w }' | sort -k2 > OUT")


# The same keys on an empty text: the pacing of the keys, the start and the end of the program,
# which the search's own work comes on top of.
def same_keys_on_empty_text(keys):
    return f"printf '' > E && printf '{keys}' | {ZORVA} E > /dev/null"


# grep in the C locale, its fastest, whatever the machine's locale; a word it does not find makes
# it end with status 1.
def search(word):
    keys = f"P\\r\\r\\r\\r\\r{word}\\rR.TXT\\r \\033S"
    grep = f"grep -a -n -w -i {word}"
    return (zorva(keys), {grep: f"LC_ALL=C {grep} F > OUT || [ $? -eq 1 ]",
                          "zorva, same keys on an empty text": same_keys_on_empty_text(keys),
                          "zorva, backup only": zorva("\\033S")}, {grep: 1.0})


# A text of distinct 9-letter words, ten to a line, like the one the address-space limit test
# runs into: one word for every 10 bytes asked. What the index holds beyond its run on the usual
# text is its memory for that many distinct words: at most 100 bytes each.
DISTINCT_WORDS_MB = 10
DISTINCT_WORD_COUNT = DISTINCT_WORDS_MB * 1000 * 1000 // 10
DISTINCT_WORDS = ([sys.executable, os.path.abspath(__file__)], DISTINCT_WORDS_MB)


def write_distinct_words(count):
    letters = "abcdefghijklmnopqrstuvwxyz"
    numbers = random.Random(1998).sample(range(26 ** 9), count)
    words = ["".join(letters[n // 26 ** i % 26] for i in range(9)) for n in numbers]
    lines = (" ".join(words[i:i + 10]) for i in range(0, count, 10))
    sys.stdout.buffer.write("".join(line + "\r\n" for line in lines).encode("ascii"))


if __name__ == "__main__":  # run as the generator of the distinct words
    write_distinct_words(int(sys.argv[1]) // 10)
else:
    GROUPS = {
        "index": (zorva("I\\r\\r\\r\\r\\r \\033S"), {"tr | mawk | sort": WORD_COUNT}, {"tr | mawk | sort": 0.2}),
        # "memoria": the greatest peak allowed, in MB, when it is not the usual 16.
        "index_distinct": (zorva("I\\r\\r\\r\\r\\r \\033S"), {"tr | mawk | sort": WORD_COUNT},
                           {"memoria": 16 + 100 * DISTINCT_WORD_COUNT / 2 ** 20}, DISTINCT_WORDS),
        "search": search("lettera"),
        "search_absent": search("assente"),
    }
