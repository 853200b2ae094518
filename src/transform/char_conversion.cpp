/*
 * Asks for two strings matched by place and applies them to a text as a 256-entry byte table. The
 * questions fill a ConversionSettings, which ConvertCharacters later turns into the table before
 * it handles any line. ConvertChars does the same for a string in memory, so both follow one rule
 * for duplicates and unequal lengths.
 */
#include "transform/char_conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "platform/dos_text.h"
#include "platform/text.h"
#include "transform/byte_map.h"

namespace zorva {

namespace {

constexpr size_t kPairCapacity = 255;
constexpr int kTypedCapacity = 200;

// Every byte to itself, except those of `from` (up to the shorter string), each to the byte at
// its first place in `to`.
ByteTable ConversionTable(std::string_view from, std::string_view to) {
  ByteTable table = IdentityTable();
  const size_t n = std::min(from.size(), to.size());
  // Runs from the last place to the first, so that the earliest is written last and stays: "aa" to
  // "xy" sets 'a' to 'y', then to 'x'.
  for (size_t k = n; k-- > 0;) table[static_cast<uint8_t>(from[k])] = to[k];
  return table;
}

std::string TypedString() {
  std::string text;
  LineEditor(text, true, EditableChars, kTypedCapacity, WidthToEdge(), 0, 0);
  return text;
}

}  // namespace

// The argument is ignored: each run starts from an empty pair. The built-in bytes go in before the
// typed ones, so they win where a byte stands in both.
ConversionSettings AskConversionSettings(const ConversionSettings&) {
  ConversionSettings pair;
  WriteMarkup("%n^C11Occorre definire le ^C13due stringhe^C11 per ^C13conversione^C11 da car a car.%n");
  WriteMarkup("Vuoi usare le ^C13seguenti^C11 conversioni? [^C10S^C11ì/^C10N^C11o; ^C10INVIO^C11=Sì)%n"_dos);
  AskConversion(DefaultConversionFrom, DefaultConversionTo, pair.ConversionFrom, pair.ConversionTo);
  WriteMarkup("^C11Stringe di conversione ^C13aggiuntive^C11:%n");
  WriteMarkup("^C11 - Car.da convertire: ^C14");
  pair.ConversionFrom = CutTo(pair.ConversionFrom + TypedString(), kPairCapacity);
  WriteMarkup("^C11 - Car.   convertiti: ^C14");
  pair.ConversionTo = CutTo(pair.ConversionTo + TypedString(), kPairCapacity);
  WriteMarkup("^C11");
  return pair;
}

void ConvertChars(std::string& text, std::string_view from, std::string_view to) {
  // Built before any byte changes, so "ab" to "ba" swaps the two letters.
  const ByteTable table = ConversionTable(from, to);
  for (char& c : text) c = table[static_cast<uint8_t>(c)];
}

void AskConversion(std::string_view from, std::string_view to, std::string& all_from, std::string& all_to) {
  WriteMarkup(
      std::string("^C11 - \"^C13").append(from).append("^C11\" --> \"^C13").append(to).append("^C11\"") +
      " ^C11[^C10S^C11/^C10N^C11]? ^C14");
  // Any answer but 'S' leaves both strings as they were.
  if (AskYesNo() != 'S') return;
  all_from = CutTo(all_from + std::string(from), kPairCapacity);
  all_to = CutTo(all_to + std::string(to), kPairCapacity);
}

void ConvertCharacters(TextReader& in, TextWriter& out, const ConversionSettings& settings) {
  const ByteTable table = ConversionTable(settings.ConversionFrom, settings.ConversionTo);
  // A UTF-8 character may take several bytes, and a lookup byte by byte would change parts of it.
  if (in.Form().IsUtf8()) {
    MapCharsByLines(in, out, table);
  } else {
    MapBytesByLines(in, out, table);
  }
}

}  // namespace zorva
