// The lines a read buffer holds whole, through both steps of 'H' at once (or the tag step alone),
// each line getting what its chunks of 220 characters would get from the steps run one after the
// other. Most lines are decided as they are swept, 64 bytes at a time; a line holding what the
// sweep leaves (a tag longer than 220 bytes or unfinished, an entity without a command, which
// warns) is done the plain way, by the rule of its chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/kept_bytes.h"
#include "platform/text_form.h"
#include "platform/text_writer.h"

namespace zorva {

class EntityReplacer;

// The tags of a block of 64 bytes, from the bits of its '<' and '>' (bit i for byte i; none before
// the first byte to look at) and of that first byte, with a tag open there or not: taking the
// bytes that are no mark as ones, adding a bit after each '>' (and at the first byte, where no tag
// is open) runs a carry to the next mark, which opens a tag if it is a '<'; adding a bit after each such '<' runs one to the
// '>' that closes it; and the closing bits, moved up one, less the opening ones are the tags'
// bytes. No branch for each tag, in a page where they come in no order a processor could guess.
// A tag is open past the block when its last mark is a '<' (or, with none, when one was open at
// its first byte): told so by the marks alone, the next block need not wait for the carries.
struct BlockTags {
  uint64_t starts;  // the '<' that open a tag
  uint64_t ends;    // the '>' that close one
  uint64_t bytes;   // the bytes of the tags, '<' and '>' included
  bool open_after;  // a tag runs on past the block
};
inline BlockTags TagsOfBlock(uint64_t opens, uint64_t closes, uint64_t first, bool open_at_first) {
  const uint64_t open_at_entry = open_at_first ? first : 0;
  const uint64_t starts = (~(opens | closes) + ((closes << 1) | (first ^ open_at_entry))) & opens;
  const uint64_t ends = (~closes + ((starts << 1) | open_at_entry)) & closes;
  const uint64_t bytes = (ends << 1) - (starts | open_at_entry);
  return {starts, ends, bytes, ((opens > closes) | (open_at_first & ((opens | closes) == 0))) != 0};
}

class HtmlSweep {
 public:
  // replacer: the commands the entities are replaced by; none for the tag step alone. The new
  // text goes to `out`, built in its buffer where it lends room. keep: how the sweep by blocks
  // keeps the bytes outside tags; kNone (or a way the processor lacks): stop by stop only.
  HtmlSweep(const TextForm& form, const EntityReplacer* replacer, TextWriter& out, KeepWay keep = BestKeepWay());
  HtmlSweep(const HtmlSweep&) = delete;
  HtmlSweep& operator=(const HtmlSweep&) = delete;
  ~HtmlSweep();

  // Writes the new text of the lines `span` holds whole, with their line ends; returns their size.
  size_t Sweep(std::string_view span);

 private:
  struct Parts;  // the marks of a span and the text being built
  std::unique_ptr<Parts> parts_;
};

}  // namespace zorva
