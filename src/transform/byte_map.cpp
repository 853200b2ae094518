#include "transform/byte_map.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "control/line_operation.h"
#include "platform/files.h"
#include "transform/span_filters.h"

namespace zorva {

ByteTable IdentityTable() {
  ByteTable table;
  for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<char>(v);
  return table;
}

namespace {

// The bytes of the span through the table into `converted`. Where the table changes no byte
// below 0x80 only the bytes from 0x80 up are looked at, eight bytes at a time.
void ConvertSpan(std::string_view span, const ByteTable& table, bool ascii_changes, char* converted) {
  if (ascii_changes) {
    for (size_t i = 0; i < span.size(); ++i) converted[i] = table[static_cast<uint8_t>(span[i])];
    return;
  }
  std::memcpy(converted, span.data(), span.size());
  VisitMarkedBytes(
      span, [](uint64_t word, size_t) { return word & kHighBits; },
      [converted, bytes = span.data(), &table](size_t i) {
        converted[i] = table[static_cast<uint8_t>(bytes[i])];
      });
}

}  // namespace

void MapBytesByLines(ByteTable table) {
  table['\r'] = '\r';
  bool ascii_changes = false;
  for (unsigned v = 0; v < 0x80; ++v) ascii_changes |= table[v] != static_cast<char>(v);
  MapSpansByLines([&table, ascii_changes](std::string_view span, char* converted) {
    ConvertSpan(span, table, ascii_changes, converted);
  });
}

void MapSpansByLines(const SpanMap& convert) {
  std::unique_ptr<char[]> out(new char[TextReader::kBufferSize]);
  char* const converted = out.get();
  bool after_cr = false;   // the text so far ends with a carriage return: its line feed may follow
  bool line_open = false;  // the text so far ends inside a line, whose line end is still due
  ForEachSpan([&](std::string_view span) {
    const size_t n = span.size();
    convert(span, converted);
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
    for (const char* cr = bytes;
         (cr = static_cast<const char*>(std::memchr(cr, '\r', n - (cr - bytes)))) != nullptr; ++cr) {
      const size_t i = static_cast<size_t>(cr - bytes);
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

}  // namespace zorva
