// Menu key 'F': every occurrence of each search string of a pair file replaced by its replacement
// string. A pair file holds one pair per line: the search string, one or more spaces, the
// replacement; '_' stands for a space. Its lines are read and cut as the HTML command file's are.
// A pair or command file is read in its own form (UTF-8, lines ended by line feeds, or DOS text),
// and its words count characters; the pairs are carried into the form of the text they change.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// Characters, which in a DOS file are bytes.
inline constexpr size_t kCompanionLineBytes = 255;  // kept of one line of a pair or command file
inline constexpr size_t kPairWordBytes = 25;        // kept of each of its two words

struct ReplacementPair {
  std::string From;  // empty: the pair never matches
  std::string To;    // empty: the pair deletes its From
};

// The pairs of the running 'F', in the order of the file's lines; empty whenever no 'F' runs.
extern std::vector<ReplacementPair> PairList;

struct PairSettings {
  std::string PairFileName;  // serves every file of a /Globale run
};
// Asks for the pair file, proposing the sample beside the program.
PairSettings AskPairSettings(const PairSettings& last);

// Opens a pair or command file for reading, in the form its text has: false for an empty name, a
// missing or unreadable file, or anything that is not an ordinary file. Reading is all it needs,
// so a file installed read-only beside the program serves.
bool OpenCompanionFile(TextReader& file, std::string_view name);

// One line of a pair or command file: its first 255 characters; the rest and the line end are
// skipped.
void ReadCompanionLine(TextReader& file, std::string& line);

// The first `chars` characters of a word of the encoding.
std::string CutToChars(std::string_view word, size_t chars, Encoding encoding);

// The first word runs up to the first space (all of a line without one, nothing for a line that
// begins with a space); the second follows one or more spaces and runs to the next space or the
// end. Each is cut to 25 characters of the line's encoding; only 0x20 separates (a tab belongs to
// a word).
void SplitPair(std::string_view line, std::string& first, std::string& second, Encoding encoding = Encoding::kCp437);

void UnderscoresToSpaces(std::string& s);

// Appends one pair for every non-empty line of an open pair file, the underscores of both words
// turned into spaces; the pairs are in the file's encoding. False when a read failed part-way.
bool LoadPairs(std::vector<ReplacementPair>& list, TextReader& file);

// A word of one encoding as the same characters in another; false when the word holds a character
// the other encoding lacks (only code page 437 lacks any).
bool WordInEncoding(std::string_view word, Encoding from, Encoding to, std::string& out);

// Pairs of a file of one encoding as pairs for a text of `form`. A pair holding a character code
// page 437 lacks is left out for a code page 437 text: its search string cannot occur there, and
// its replacement could not be written there. In a text of line feeds a search string holding a
// line feed never matches, as none takes the line end of a DOS text.
std::vector<ReplacementPair> PairsForText(const std::vector<ReplacementPair>& pairs, Encoding pairs_encoding,
                                          const TextForm& form);

void FreePairs(std::vector<ReplacementPair>& list);

// The position of the first occurrence of pattern in text at or after pos, compared byte for
// byte; npos when there is none or the pattern is empty.
size_t FindFrom(std::string_view text, std::string_view pattern, size_t pos);

// Writes `in` to the end of `out` with every occurrence of the pair's From replaced by its To,
// left to right and without overlap; an inserted To is not searched again. Unless `all`, it stops
// where an occurrence could still begin in bytes not yet given: returns how many bytes of `in` it
// took.
size_t ReplacePairInto(std::string_view in, const ReplacementPair& pair, std::string& out, bool all);

// Every pair in turn over the whole text: a pair sees what earlier pairs inserted.
void ReplaceAllPairs(std::string& text, const std::vector<ReplacementPair>& pairs);

// The pairs applied to the text of a file given in pieces of any size, the lines joined by a lone
// line-end byte: no search string can hold one (a pair-file line ends there, and PairsForText
// keeps line feeds out of the strings for a text of line feeds), so no occurrence spans two lines
// and each line comes out as ReplaceAllPairs would make it, however it was cut.
// Each pair works on what the pair before it let through and keeps back only the last bytes that
// may begin an occurrence; nothing is ever cut, whatever the replacements add.
class PairStream {
 public:
  explicit PairStream(const std::vector<ReplacementPair>& pairs)
      : pairs_(pairs), held_(std::max<size_t>(pairs.size(), 1)) {}
  // Where the next text goes, after what the first pair kept back.
  std::string& Input() { return held_[0]; }
  // Runs the pairs over the input; gives the text that is final (with `end`, all that is left),
  // valid until the next run.
  std::string_view Run(bool end);

 private:
  const std::vector<ReplacementPair>& pairs_;
  std::vector<std::string> held_;  // per pair: the text that may begin its From, not yet searched
  std::string out_;
};

// The text with the pairs (of a file of `pairs_encoding`) applied as ReplaceAllPairs applies them to
// each line, in the text's form.
void ReplacePairs(TextReader& in, TextWriter& out, const std::vector<ReplacementPair>& pairs,
                  Encoding pairs_encoding = Encoding::kCp437);

// 'F': loads the pairs of the file named into PairList, rewrites the current file with them and
// frees them.
void ReplaceFromPairFile(const PairSettings& settings);

}  // namespace zorva
