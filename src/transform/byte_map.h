// A byte-for-byte map of the text through a table, as the case changes and the character
// conversion make it: the bytes of every line go through the table, line ends never do.
#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

using ByteTable = std::array<char, 256>;

// Every byte to itself.
ByteTable IdentityTable();

// The text through the table, line by line: each line's bytes are mapped and it ends with
// carriage return and line feed; a line feed right after a carriage return belongs to the line
// end and is never mapped, a lone one is a byte of the line.
void MapBytesByLines(TextReader& in, TextWriter& out, ByteTable table);

// The same with the bytes of each buffered span mapped by convert(span, out), which writes
// span.size() bytes to `out` and leaves every carriage return as it is.
using SpanMap = std::function<void(std::string_view span, char* out)>;
void MapSpansByLines(TextReader& in, TextWriter& out, const SpanMap& convert);

}  // namespace zorva
