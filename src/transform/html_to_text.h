// Menu key 'H': an HTML page turned into plain text in place, in two steps over the text. The
// first removes every tag, from '<' to the next '>'; the second replaces each entity, from '&' to
// ';', by its text from the command file "ZORVA.HTM" beside the program, which is read once per
// run. Lines keep their structure: nothing is inserted for a tag, no line is joined or split.
//
// Tags and entities are marked by ASCII bytes, so in a UTF-8 text they are found as in a DOS one;
// lengths and the 220-character chunks count characters. The commands are held as their file
// gives them, and each text gets them in its own encoding.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zorva {

inline constexpr size_t kMaxHtmlCommands = 100;
inline constexpr size_t kHtmlKeyBytes = 25;
// How many characters after an '&' its ';' is looked for among.
inline constexpr size_t kEntityReach = 26;
// No unfinished tag or entity in a piece.
inline constexpr size_t kNoOpen = std::string::npos;

struct HtmlCommand {
  std::string Key;   // '&', the entity name and ';', cut to 25 characters
  std::string Text;  // at most 25 characters, no space; may be empty
};

extern std::array<HtmlCommand, kMaxHtmlCommands> HtmlCommands;
// The entries held; 0 means none, and the next 'H' reads the command file again.
extern size_t HtmlCommandCount;
// The encoding of the command file the entries were read from, and so of their bytes.
extern Encoding HtmlCommandsEncoding;

// Fills HtmlCommands from "ZORVA.HTM" in ProgramDir and reports on the screen.
void LoadHtmlCommands();

// Removes every complete tag from the piece. open_pos: where an unfinished tag (a '<' with no '>'
// after it) begins in the changed piece, or kNoOpen.
void StripTags(std::string& piece, size_t& open_pos);
// A whole line as the tag pass leaves it from its chunks of 220 characters: a tag is removed only
// when its '>' comes before the end of the chunk after the one its '<' is in.
void StripTagsOfLine(std::string& line, Encoding encoding = Encoding::kCp437);

// The commands held when it is made, in the encoding of the text, found by their keys; for every
// piece of a pass. A command holding a character code page 437 lacks serves no code page 437
// text: such an entity stays, as one without a command does.
class EntityReplacer {
 public:
  // bucket_bits: the size of the table that finds a key's command (2 to the power), for a test
  // that needs keys to share its places.
  explicit EntityReplacer(Encoding encoding = Encoding::kCp437, unsigned bucket_bits = kBucketBits);
  EntityReplacer(const EntityReplacer&) = delete;  // its slots point into its own commands
  EntityReplacer& operator=(const EntityReplacer&) = delete;
  // Replaces every entity that has a command, warning about each that has none. An '&' with no
  // ';' among the 26 characters after it ends the scan: open_pos is its position, and it and the
  // rest of the piece stay as they are. Inserted texts are never scanned again.
  void Replace(std::string& piece, size_t& open_pos) const;

  // A command with its key and its text in 32 zero-padded bytes, so that the sweep over a span
  // compares and copies each 32 bytes at once.
  struct Slot {
    const HtmlCommand* command = nullptr;
    size_t key_size = 0;
    size_t text_size = 0;
    std::array<char, 32> key{}, text{};
  };
  static constexpr size_t kPadded = 32;
  // The command of the entity of `size` bytes at p (at most 32), from its '&' to its ';', when
  // that is its key (a name of fewer than 25 bytes); p has at least 32 bytes readable. None,
  // without a warning, when it has no command.
  const Slot* SlotAt(const char* p, size_t size) const;

 private:
  // A table of places many more than the commands, so that nearly every key has a place of its
  // own and a look-up reads one place and one slot, without a loop; keys that share a place are
  // looked for one by one.
  static constexpr unsigned kBucketBits = 12;
  static constexpr uint8_t kSharedBucket = 0xFF;
  static_assert(kMaxHtmlCommands < kSharedBucket);
  size_t BucketOf(uint64_t head, size_t size) const {
    return static_cast<size_t>(((head ^ size) * multiplier_) >> (64 - bucket_bits_));
  }
  // Whether the `size` bytes at p (at most 32, with 32 readable) are the zero-padded `padded`.
  static bool SameFirstBytes(const char* p, size_t size, const std::array<char, kPadded>& padded);
  // The bucket multiplier, of a few tried, that leaves the fewest keys sharing a place.
  void ChooseMultiplier();
  const Slot* Find(std::string_view key) const;
  const Slot* FindOneByOne(std::string_view key) const;
  // The first ';' among the 26 characters after an '&' (`after`: the rest of its piece), or npos.
  size_t FindSemicolon(std::string_view after) const;
  // The command of an entity, from its '&' to its ';'; none, with the user warned, when it has no
  // command.
  const HtmlCommand* CommandFor(std::string_view entity) const;

  Encoding encoding_;
  std::vector<HtmlCommand> carried_;  // the commands carried into the text's encoding, when it differs
  // Slot 0 matches no entity; then the first command of each key, in the order of the file.
  std::array<Slot, kMaxHtmlCommands + 1> slots_{};
  size_t slot_count_ = 1;
  unsigned bucket_bits_;
  uint64_t multiplier_ = 0;
  std::vector<uint8_t> buckets_;  // for each place, its slot (0: none), or kSharedBucket
};

// Inline, for the sweep looks an entity up at every '&': a call costs more than the look-up,
// which reads one place and one slot with no branch but for a place that keys share (slot 0, of
// a place no key has, matches no size).
inline const EntityReplacer::Slot* EntityReplacer::SlotAt(const char* p, size_t size) const {
  uint64_t head;
  std::memcpy(&head, p, sizeof head);
  head &= ~uint64_t{0} >> (64 - 8 * std::min<size_t>(size, 8));
  const uint8_t bucket = buckets_[BucketOf(head, size)];
  if (bucket == kSharedBucket) [[unlikely]] return FindOneByOne(std::string_view(p, size));
  const Slot& slot = slots_[bucket];
  return ((slot.key_size == size) & SameFirstBytes(p, size, slot.key)) ? &slot : nullptr;
}

inline bool EntityReplacer::SameFirstBytes(const char* p, size_t size, const std::array<char, kPadded>& padded) {
#if defined(__SSE2__)
  // A bit for each of the 32 bytes that is equal; those past `size` need not be.
  const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  const auto low = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(p), load(padded.data()))));
  const auto high = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(p + 16), load(padded.data() + 16))));
  const uint32_t wanted = static_cast<uint32_t>(~uint64_t{0} >> (64 - size));  // size is 1 to 32
  return ((low | high << 16) & wanted) == wanted;
#else
  return std::memcmp(p, padded.data(), size) == 0;
#endif
}

// The same for one piece, with the commands as they are held now.
void ReplaceEntities(std::string& piece, size_t& open_pos);

// Puts what was held back of the line in front of the new chunk.
void JoinCarry(std::string& piece, std::string& carry);

// One pass over the chunks of the file's lines, with the result its routine would give on each
// whole line: a construct that a chunk boundary cuts is held back in Carry and completed with the
// next chunk of its line. Only an unfinished tag of up to 220 characters waits so (a longer one
// stays as it is), so Carry never holds more than 220 characters; every byte comes out once, in
// order.
class HtmlPass {
 public:
  enum class Kind { kTags, kEntities };
  explicit HtmlPass(Kind kind, Encoding encoding = Encoding::kCp437)
      : kind_(kind), encoding_(encoding), entities_(encoding) {}
  // Leaves in `piece` the text that is final; with line_ended, all the rest of the line.
  void Apply(std::string& piece, bool line_ended);

 private:
  Kind kind_;
  Encoding encoding_;
  EntityReplacer entities_;
  std::string carry_;
  bool scan_ended_ = false;  // the entity scan of this line met an '&' that begins no entity
};

// The tags removed from a text, and then the entities replaced by the commands loaded.
void RemoveTags(TextReader& in, TextWriter& out);
void RemoveTagsAndReplaceEntities(TextReader& in, TextWriter& out);

// 'H': loads the commands on its first run, then rewrites the current file with both steps (only
// the first when no command could be loaded).
void HtmlToText();

void ResetHtmlCommands();

}  // namespace zorva
