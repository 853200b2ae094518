#include "transform/byte_map.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "transform/span_filters.h"

namespace zorva {

ByteTable IdentityTable() {
  ByteTable table;
  for (unsigned v = 0; v < 256; ++v) table[v] = static_cast<char>(v);
  return table;
}

namespace {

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

}  // namespace

void MapBytesByLines(TextReader& in, TextWriter& out, ByteTable table) {
  table['\r'] = '\r';
  const TableReach reach = ReachOf(table);
  MapSpansByLines(in, out, [&table, &reach](std::string_view span, char* converted) {
    ConvertSpan(span, table, reach, converted);
  });
}

}  // namespace zorva
