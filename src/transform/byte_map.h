// A byte-for-byte map of the text through a table, as the case changes and the character
// conversion make it: the bytes of every line go through the table, line ends never do. A UTF-8
// text is mapped by its characters, the table's bytes being code page 437 characters.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/byte_masks.h"
#include "platform/byte_positions.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

using ByteTable = std::array<char, 256>;

// Every byte to itself.
ByteTable IdentityTable();

// The text through the table, line by line: each line's bytes are mapped and it ends with
// carriage return and line feed; a line feed right after a carriage return belongs to the line
// end and is never mapped, a lone one is a byte of the line.
// The bytes are looked up 64 at a time where `vectors` is k64 and the processor can.
void MapBytesByLines(TextReader& in, TextWriter& out, ByteTable table, MaskVectors vectors = WidestMaskVectors());

// The same for a UTF-8 text: each character that is a code page 437 byte the table changes
// becomes the UTF-8 of the byte it is changed into; characters code page 437 lacks, and bytes
// that are no UTF-8, pass as they are. A carriage return is never changed, as above.
void MapCharsByLines(TextReader& in, TextWriter& out, ByteTable table);

// What a converter does to line feeds.
enum class LineFeeds {
  kKept,    // it never changes one
  kMapped,  // it may: those of line ends are put back
};

// The same with the bytes of each buffered span mapped by convert(span, out), which writes
// span.size() bytes to `out` and leaves every carriage return as it is (a text of line feeds:
// its line feeds are put back as they were; in DOS text, those after carriage returns, unless
// the converter keeps them all). The converter is a template argument, so that its loop is
// compiled into the pass over each span.
template <typename Convert>
void MapSpansByLines(TextReader& in, TextWriter& out, Convert convert, LineFeeds line_feeds) {
  std::unique_ptr<char[]> buffer(new char[TextReader::kBufferSize]);
  char* const converted = buffer.get();
  if (in.Form().line_ends == LineEnds::kLineFeed) {
    // Every line feed ends a line and goes out as it came.
    bool line_open = false;
    for (std::string_view span; !(span = in.Ahead()).empty(); in.Skip(span.size())) {
      convert(span, converted);
      if (line_feeds == LineFeeds::kMapped) {
        BytePositions feeds(span, '\n');
        for (size_t i = feeds.From(0); i < span.size(); i = feeds.From(i + 1)) converted[i] = '\n';
      }
      out.Write(std::string_view(converted, span.size()));
      line_open = span.back() != '\n';
    }
    if (line_open) out.WriteLineEnd();
    return;
  }
  bool after_cr = false;   // the text so far ends with a carriage return: its line feed may follow
  bool line_open = false;  // the text so far ends inside a line, whose line end is still due
  for (std::string_view span; !(span = in.Ahead()).empty(); in.Skip(span.size())) {
    const size_t n = span.size();
    convert(span, converted);
    // The line ends: the line feed of each put back as it was, a lone carriage return given one.
    if (after_cr) {
      if (span[0] == '\n') {
        converted[0] = '\n';
      } else {
        out.Write("\n");
      }
    }
    if (line_feeds == LineFeeds::kMapped) {
      BytePositions returns(span, '\r');
      for (size_t i = returns.From(0); i + 1 < n; i = returns.From(i + 1)) {
        if (span[i + 1] == '\n') converted[i + 1] = '\n';
      }
    }
    size_t written = 0;
    LoneCarriageReturns lone(span);
    for (size_t i = lone.From(0); i + 1 < n; i = lone.From(i + 1)) {
      out.Write(std::string_view(converted + written, i + 1 - written));
      out.Write("\n");
      written = i + 1;
    }
    out.Write(std::string_view(converted + written, n - written));
    const bool ends_line_end = span[n - 1] == '\n' && (n > 1 ? span[n - 2] == '\r' : after_cr);
    after_cr = span[n - 1] == '\r';
    line_open = !after_cr && !ends_line_end;
  }
  if (after_cr) {
    out.Write("\n");
  } else if (line_open) {
    out.WriteLineEnd();
  }
}

}  // namespace zorva
