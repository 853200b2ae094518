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
#include "transform/span_filters.h"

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

// What the table changes, which decides how much of each span must be looked at.
struct TableReach {
  bool ascii_changes = false;   // some byte below 0x80 changes: every byte is looked at
  int lowest_high_change = -1;  // the lowest byte from 0x80 up that changes; -1 for none
};
TableReach ReachOf(const ByteTable& table) {
  TableReach reach;
  for (unsigned v = 0; v < 256; ++v) {
    if (table[v] == static_cast<char>(v)) continue;
    if (v < 0x80) {
      reach.ascii_changes = true;
    } else if (reach.lowest_high_change < 0) {
      reach.lowest_high_change = static_cast<int>(v);
    }
  }
  return reach;
}

// The bytes of the span through the table into `converted`, eight at a time where the table
// changes only bytes from 0x80 up: the bytes below the lowest one it changes are never looked at.
void ConvertSpan(std::string_view span, const ByteTable& table, const TableReach& reach, char* converted) {
  if (reach.ascii_changes) {
    for (size_t i = 0; i < span.size(); ++i) converted[i] = table[static_cast<uint8_t>(span[i])];
    return;
  }
  std::memcpy(converted, span.data(), span.size());
  if (reach.lowest_high_change < 0) return;
  const auto lowest = static_cast<uint8_t>(reach.lowest_high_change);
  VisitMarkedBytes(
      span, [lowest](uint64_t word, size_t) { return BytesFrom(word, lowest); },
      [converted, bytes = span.data(), &table](size_t i) {
        converted[i] = table[static_cast<uint8_t>(bytes[i])];
      });
}

// SourceCopy through the table into WorkingFile, cut into lines by the text rules: each line's
// bytes are converted and it ends with carriage return and line feed; a line feed right after a
// carriage return belongs to the line end and is never converted, a lone one is a byte of the line.
void ConvertStream(ByteTable table) {
  table['\r'] = '\r';
  const TableReach reach = ReachOf(table);

  std::unique_ptr<char[]> out(new char[TextReader::kBufferSize]);
  char* const converted = out.get();
  bool after_cr = false;   // the text so far ends with a carriage return: its line feed may follow
  bool line_open = false;  // the text so far ends inside a line, whose line end is still due
  ForEachSpan([&](std::string_view span) {
    const size_t n = span.size();
    ConvertSpan(span, table, reach, converted);
    // The line ends: the line feed of each put back as it was, a lone carriage return given one.
    if (after_cr) {
      if (span[0] == '\n') {
        converted[0] = '\n';
      } else {
        WorkingFile.Write("\n");
      }
    }
    size_t written = 0;
    const char* const bytes = span.data();
    for (size_t i = 0;; ++i) {
      const void* cr = std::memchr(bytes + i, '\r', n - i);
      if (cr == nullptr) break;
      i = static_cast<size_t>(static_cast<const char*>(cr) - bytes);
      if (i + 1 == n) break;
      if (bytes[i + 1] == '\n') {
        converted[i + 1] = '\n';
      } else {
        WorkingFile.Write(std::string_view(converted + written, i + 1 - written));
        WorkingFile.Write("\n");
        written = i + 1;
      }
    }
    WorkingFile.Write(std::string_view(converted + written, n - written));
    const bool ends_line_end = bytes[n - 1] == '\n' && (n > 1 ? bytes[n - 2] == '\r' : after_cr);
    after_cr = bytes[n - 1] == '\r';
    line_open = !after_cr && !ends_line_end;
  });
  if (after_cr) {
    WorkingFile.Write("\n");
  } else if (line_open) {
    WorkingFile.WriteLineEnd();
  }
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
  WriteMarkup(
      std::string("^C11 - \"^C13").append(from).append("^C11\" --> \"^C13").append(to).append("^C11\"") +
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
