// The set of valid characters shared by the word index, the word search and the foreign-character
// search: its preset groups, the dialog that composes it, and the word scanner built on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"

namespace zorva {

// The preset groups the dialog offers (Digits, in console/prompts.h, is offered too).
extern const CharSet UpperLetters;     // 'A'-'Z'
extern const CharSet LowerLetters;     // 'a'-'z'
extern const CharSet SpaceOnly;        // ' '
extern const CharSet AccentedLetters;  // é à è ì É ò ù ó
extern const CharSet WordJoiners;      // ' - `
extern const CharSet QuoteMarks;       // " ' - `
extern const CharSet Punctuation;      // ! , . : ; ?
extern const CharSet Operators;        // * + - / =
extern const CharSet Brackets;         // ( ) < > [ ] { }
extern const CharSet Symbols;          // # $ % & ~ £
extern const CharSet MoreSymbols;      // @ \ ^ _

// Composed by the last run of DefineValidSet: the bytes words are made of (word operations) or
// the bytes a text may hold (foreign-character search).
extern CharSet ValidSet;
// Lines counted by the scanner: one more for every carriage return read. Wide enough for any
// file; the caller sets it before scanning.
extern int64_t LineCount;

inline constexpr size_t kWordCapacity = 25;

// A word of at most 25 bytes. The bytes after its length are always zero, so two words compare
// (and hash) as whole records.
struct Word {
  std::array<char, kWordCapacity> bytes{};
  uint8_t length = 0;

  // The first 25 bytes of a text.
  static Word From(std::string_view text);
  std::string_view View() const { return std::string_view(bytes.data(), length); }
  bool empty() const { return length == 0; }
  bool operator==(const Word&) const = default;
};

// The members in ascending byte order, each once; of a full set only 0x00-0xFE (255 bytes).
std::string SetToString(const CharSet& set);
// Exactly the bytes of the text.
CharSet StringToSet(std::string_view text);

// One line of the dialog: the preset's members and [S/N]?; on yes they join the target.
void OfferPreset(const CharSet& preset, CharSet& target);

enum class SetVariant {
  kWord,      // the characters words are made of
  kValidity,  // the characters a text may contain
};

// Composes ValidSet afresh: the intro, one question per preset group of the variant, then any
// further characters typed as a string.
void DefineValidSet(SetVariant variant, std::string_view intro);

struct ScannedWord {
  Word word;         // empty when the text ended before another word began
  int64_t line = 0;  // the line the word stands on
};

// The next maximal run of members of `set`: its first 25 bytes (the rest of a longer run is
// skipped, never returned as a second word). The separator after the word is consumed with it;
// when that is a carriage return, LineCount already counts the next line.
ScannedWord NextWord(TextReader& text, const CharSet& set);

// First byte 'a'-'z' raised, every later 'A'-'Z' lowered; every other byte, accented letters
// included, stays.
void CapitalizeWord(Word& word);

void ResetCharSetsState();

}  // namespace zorva
