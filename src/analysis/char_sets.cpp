/*
 * Builds the set of valid characters through a console dialog. The set starts empty; the chosen
 * variant picks a list of preset groups, each is shown and joined on a yes, and the characters
 * typed at the end are joined last. The sets hold code page 437 bytes.
 */
#include "analysis/char_sets.h"

#include <vector>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "platform/dos_text.h"

namespace zorva {

const CharSet UpperLetters = CharSet::Range('A', 'Z');
const CharSet LowerLetters = CharSet::Range('a', 'z');
const CharSet SpaceOnly = {' '};
// Code page 437 values: é is 0x82 here, not the 0xE9 of Latin-1.
const CharSet AccentedLetters = {0x82, 0x85, 0x8A, 0x8D, 0x90, 0x95, 0x97, 0xA2};
const CharSet WordJoiners = {'\'', '-', '`'};
const CharSet QuoteMarks = {'"', '\'', '-', '`'};
const CharSet Punctuation = {'!', ',', '.', ':', ';', '?'};
const CharSet Operators = {'*', '+', '-', '/', '='};
const CharSet Brackets = {'(', ')', '<', '>', '[', ']', '{', '}'};
const CharSet Symbols = {'#', '$', '%', '&', '~', 0x9C};
const CharSet MoreSymbols = {'@', '\\', '^', '_'};

// The string holds 255 bytes: of a full set the last member, 0xFF, finds no room.
std::string SetToString(const CharSet& set) {
  constexpr size_t kCapacity = 255;
  std::string members;
  // The counter is wider than a byte: a uint8_t would wrap from 255 to 0 and the loop would never
  // end.
  for (unsigned v = 0; v <= 255; ++v) {
    if (set.Has(static_cast<uint8_t>(v))) members += static_cast<char>(v);
  }
  return CutTo(members, kCapacity);
}

CharSet StringToSet(std::string_view text) {
  CharSet set;
  for (char c : text) set.Add(static_cast<uint8_t>(c));
  return set;
}

void OfferPreset(const CharSet& preset, CharSet& target) {
  WriteMarkup("^C11 - \"^C13");
  // Written without markup because MoreSymbols contains '^', which begins the markup codes.
  WritePlain(SetToString(preset));
  WriteMarkup("^C11\" ^C11[^C10S^C11/^C10N^C11]? ^C14");
  // A no removes nothing: '-' is in both QuoteMarks and Operators, so accepting either group keeps
  // it.
  if (AskYesNo() == 'S') target |= preset;
}

namespace {

// Takes its first set by value, so the shared preset constants stay unchanged.
CharSet Joined(CharSet a, const CharSet& b) { return a |= b; }

// The groups in the order the dialog offers them.
std::vector<CharSet> PresetGroups(SetVariant variant) {
  if (variant == SetVariant::kWord) {
    return {Joined(UpperLetters, LowerLetters), Digits, AccentedLetters, WordJoiners};
  }
  return {Joined(Joined(UpperLetters, SpaceOnly), LowerLetters),
          Digits,
          AccentedLetters,
          QuoteMarks,
          Punctuation,
          Joined(Operators, Brackets),
          Symbols,
          MoreSymbols};
}

}  // namespace

CharSet DefineValidSet(SetVariant variant, std::string_view intro) {
  WriteMarkup(intro);
  WriteMarkup("^C11Vuoi che siano ^C13validi^C11 i seguenti insiemi? "
              "[^C10S^C11ì/^C10N^C11o; ^C10INVIO^C11=Sì)%n"_dos);
  CharSet valid;
  for (const CharSet& group : PresetGroups(variant)) OfferPreset(group, valid);
  WriteMarkup("^C11 - ^C13altri^C11 caratteri validi (introdurli come stringa): ^C14");
  std::string typed;
  LineEditor(typed, true, EditableChars, 200, WidthToEdge(), 0, 0);
  return valid |= StringToSet(typed);
}

}  // namespace zorva
