// Where one word occurs in a text, found without taking the text word by word: the word search
// spends its time here.
#pragma once

#include <cstdint>
#include <functional>

#include "analysis/progress.h"
#include "analysis/word_scanner.h"
#include "platform/text.h"
#include "platform/text_reader.h"

namespace zorva {

// Reads a text to its end, in its form (text.Form()), and finds the words, as NextWord gives them
// over `set`, that CapitalizeWord makes byte-equal to `sought` (itself passed through it): hands
// the line of each to `occurrence`, in the order of the text, passes on the words examined and
// the occurrences found, and gives the number of words examined. An empty sought word is never
// found.
//
// Two words are equal after CapitalizeWord exactly when they are equal with their ASCII letters
// lowered, so the text needs no normalising. A UTF-8 text is searched in its own bytes, each
// byte of a character a member when the character is (Utf8ByteClassifier), and the word compared
// in its UTF-8 form: a character has one UTF-8 form, so equal bytes are equal characters. A text
// of code page 437 with line feeds, and a search the UTF-8 bytes cannot make (a word of more than
// 32 bytes in UTF-8, a set holding the foreign code), are read as the code page 437 bytes of their
// characters (CodeReader). Either way lines end where the form's line ends are. The text is classified 64 bytes at a time: the
// words are counted as the starts of runs of members, and only a run that starts with the sought
// word's first byte (in either ASCII case) and has its length is compared with it.
int64_t FindOccurrences(TextReader& text, const CharSet& set, const Word& sought,
                        const std::function<void(int64_t line)>& occurrence, const Progress& progress = {});

}  // namespace zorva
