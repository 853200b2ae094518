// The set of valid characters of the word index, the word search and the foreign-character
// search: its preset groups and the dialog that composes it.
#pragma once

#include <string>
#include <string_view>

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

// Composes a set afresh, the operation's ValidSet: the intro, one question per preset group of the
// variant, then any further characters typed as a string. The bytes words are made of (word
// variant) or the bytes a text may hold (validity variant).
CharSet DefineValidSet(SetVariant variant, std::string_view intro);

}  // namespace zorva
