#include "transform/char_conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "control/line_operation.h"
#include "control/menu.h"
#include "platform/dos_text.h"
#include "platform/text.h"

namespace zorva {

std::string ConversionFrom;
std::string ConversionTo;

namespace {

constexpr size_t kPairCapacity = 255;
constexpr int kTypedCapacity = 200;

using ByteTable = std::array<char, 256>;

// Every byte to itself, except those of `from` (up to the shorter string), each to the byte at
// its first place in `to`.
ByteTable ConversionTable(std::string_view from, std::string_view to) {
  ByteTable table;
  for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<char>(v);
  const size_t n = std::min(from.size(), to.size());
  for (size_t k = n; k-- > 0;) table[static_cast<uint8_t>(from[k])] = to[k];
  return table;
}

// SourceCopy through the table into WorkingFile, cut into lines by the text rules: each line's
// bytes are converted and it ends with carriage return and line feed; a line feed right after a
// carriage return belongs to the line end and is never converted, a lone one is a byte of the line.
void ConvertStream(const ByteTable& table) {
  // A span grows at most twice: each carriage return may become carriage return and line feed.
  std::unique_ptr<char[]> out(new char[2 * TextReader::kBufferSize]);
  bool after_cr = false;   // the span before ended with a carriage return
  bool line_open = false;  // bytes of a line written and its line end still due
  for (std::string_view span; !(span = SourceCopy.Ahead()).empty(); SourceCopy.Skip(span.size())) {
    const char* p = span.data();
    const char* const end = p + span.size();
    char* o = out.get();
    if (after_cr && *p == '\n') ++p;
    after_cr = false;
    while (p < end) {
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p)));
      const char* const stop = cr ? cr : end;
      line_open = line_open || p < stop;
      for (; p < stop; ++p) *o++ = table[static_cast<uint8_t>(*p)];
      if (!cr) break;
      *o++ = '\r';
      *o++ = '\n';
      line_open = false;
      p = cr + 1;
      if (p == end) {
        after_cr = true;
      } else if (*p == '\n') {
        ++p;
      }
    }
    WorkingFile.Write(std::string_view(out.get(), static_cast<size_t>(o - out.get())));
  }
  if (line_open) WorkingFile.WriteLineEnd();
}

std::string TypedString() {
  std::string text;
  LineEditor(text, true, EditableChars, kTypedCapacity, WidthToEdge(), 0, 0);
  return text;
}

void AskConversionPair() {
  WriteMarkup("%n^C11Occorre definire le ^C13due stringhe^C11 per ^C13conversione^C11 da car a car.%n");
  WriteMarkup("Vuoi usare le ^C13seguenti^C11 conversioni? [^C10S^C11ì/^C10N^C11o; ^C10INVIO^C11=Sì)%n"_dos);
  ConversionFrom.clear();
  ConversionTo.clear();
  AskConversion(DefaultConversionFrom, DefaultConversionTo, ConversionFrom, ConversionTo);
  WriteMarkup("^C11Stringe di conversione ^C13aggiuntive^C11:%n");
  WriteMarkup("^C11 - Car.da convertire: ^C14");
  ConversionFrom = CutTo(ConversionFrom + TypedString(), kPairCapacity);
  WriteMarkup("^C11 - Car.   convertiti: ^C14");
  ConversionTo = CutTo(ConversionTo + TypedString(), kPairCapacity);
  WriteMarkup("^C11");
}

}  // namespace

void ConvertChars(std::string& text, std::string_view from, std::string_view to) {
  const ByteTable table = ConversionTable(from, to);
  for (char& c : text) c = table[static_cast<uint8_t>(c)];
}

void AskConversion(std::string_view from, std::string_view to, std::string& all_from, std::string& all_to) {
  WriteMarkup(std::string("^C11 - \"^C13").append(from).append("^C11\" --> \"^C13").append(to).append("^C11\"") +
              " ^C11[^C10S^C11/^C10N^C11]? ^C14");
  if (AskYesNo() != 'S') return;
  all_from = CutTo(all_from + std::string(from), kPairCapacity);
  all_to = CutTo(all_to + std::string(to), kPairCapacity);
}

void ConvertCharacters() {
  if (AskSettings) {
    AskSettings = false;
    AskConversionPair();
  }
  BeginLineOperation();
  ConvertStream(ConversionTable(ConversionFrom, ConversionTo));
  EndLineOperation();
}

void ResetCharConversionState() {
  ConversionFrom.clear();
  ConversionTo.clear();
}

}  // namespace zorva
