#include "transform/html_to_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/byte_positions.h"
#include "platform/dos_text.h"
#include "platform/file_names.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "transform/html_sweep.h"
#include "transform/replace_pairs.h"

namespace zorva {

std::array<HtmlCommand, kMaxHtmlCommands> HtmlCommands;
size_t HtmlCommandCount = 0;
Encoding HtmlCommandsEncoding = Encoding::kCp437;

namespace {

void ReadHtmlCommands(TextReader& file) {
  const Encoding encoding = file.Form().encoding;
  size_t count = 0;
  std::string line, name;
  while (!file.AtEnd() && count < kMaxHtmlCommands) {
    ReadCompanionLine(file, line);
    if (line.empty()) continue;
    HtmlCommand& command = HtmlCommands[count++];
    SplitPair(line, name, command.Text, encoding);
    command.Key = CutToChars("&" + name + ";", kHtmlKeyBytes, encoding);
  }
  HtmlCommandCount = count;
  HtmlCommandsEncoding = encoding;
  if (!file.AtEnd()) {
    const std::string limit = "Posso mantanere in memoria solo i primi " + NumberText(kMaxHtmlCommands) + " comandi HTML!";
    LogError("!!! ATTENZIONE !!! " + limit);
    WriteMarkup("%n^C12!!! ATTENZIONE !!!^C15%n");
    WritePlain(limit);
    WriteLineEnd();
    ReadKeyPair();
  }
}

// Moves piece[from, to) down to `out` (out <= from); returns the position after the moved bytes.
size_t MoveDown(std::string& piece, size_t from, size_t to, size_t out) {
  std::memmove(piece.data() + out, piece.data() + from, to - from);
  return out + (to - from);
}

}  // namespace

void LoadHtmlCommands() {
  WriteMarkup("^C07Caricando formati di conversione HTML->TXT: ");
  const std::string name = ProgramDir + "ZORVA.HTM";
  TextReader file;
  if (OpenCompanionFile(file, name)) {
    ReadHtmlCommands(file);
  } else {
    const std::string shown = NameForScreen(name);
    LogError("!!! ERRORE !!! Impossibile aprire il file contenente i comandi HTML (\"" + shown + "\")");
    WriteMarkup("%n^C12!!! ERRORE !!!^C15%nImpossibile aprire il file contenente i ^C13comandi HTML^C15%n(\"");
    WritePlain(shown);  // not markup: a name may hold '^' or '%'
    WriteMarkup("\")%n");
    ReadKeyPair();
  }
  WritePlain(NumberText(static_cast<long long>(HtmlCommandCount)) + " comandi caricati.");
  WriteLineEnd();
}

namespace {

// The chunks of a line are 220 characters from its start, and a tag left open in a chunk waits for
// the next one, no further: where the chunk after the one holding text[open] ends, the line being
// text[start, end); `end` when that chunk is the line's last.
size_t EndOfNextChunk(std::string_view text, size_t start, size_t end, size_t open, Encoding encoding) {
  if (encoding == Encoding::kCp437) return std::min(end, start + ((open - start) / kChunkBytes + 2) * kChunkBytes);
  const std::string_view line = text.substr(start, end - start);
  size_t next = BytesOfChars(line, kChunkBytes, encoding);  // where the chunk after the '<''s begins
  while (next <= open - start) next += BytesOfChars(line.substr(next), kChunkBytes, encoding);
  if (next == line.size()) return end;
  return start + next + BytesOfChars(line.substr(next), kChunkBytes, encoding);
}

// The tag step over the line text[start, end), given the places of its '<' and '>' (asked with
// positions that never go back). The text that stays is handed on as runs keep(from, to), from
// kept_from on: bytes before the line's first tag go with the run that ends there. Returns where
// the bytes not handed on yet begin.
//
// The chunk after a tag's own ends at least 221 bytes after its '<', so a '>' within 220 bytes of
// its '<' closes it wherever the chunks are cut; only a longer tag needs them counted.
template <typename Keep>
size_t SweepTagsOfLine(std::string_view text, size_t start, size_t end, Encoding encoding, BytePositions& opens,
                       BytePositions& closes, size_t kept_from, Keep&& keep) {
  for (size_t open = opens.From(start); open < end;) {
    const size_t close = closes.From(open + 1);
    const size_t reach =
        close < end && close - open <= kChunkBytes ? end : EndOfNextChunk(text, start, end, open, encoding);
    if (close < reach) {
      keep(kept_from, open);
      kept_from = close + 1;
      open = opens.From(close + 1);
    } else if (reach < end) {
      open = opens.From(reach);  // the '<' and the bytes up to there stay
    } else {
      break;  // an unfinished tag: the rest of the line stays
    }
  }
  return kept_from;
}

}  // namespace

// Deleting each tag and looking again at the byte that moves into its place comes to copying the
// bytes outside tags down over the tags, in one sweep.
void StripTags(std::string& piece, size_t& open_pos) {
  open_pos = kNoOpen;
  size_t in = piece.find('<');
  if (in == std::string::npos) return;
  size_t out = in;
  while (in < piece.size()) {  // piece[in] is a '<'
    const size_t close = piece.find('>', in + 1);
    if (close == std::string::npos) {
      open_pos = out;
      break;
    }
    in = std::min(piece.find('<', close + 1), piece.size());
    out = MoveDown(piece, close + 1, in, out);
  }
  piece.resize(MoveDown(piece, in, piece.size(), out));  // the unfinished tag, if any
}

void StripTagsOfLine(std::string& line, Encoding encoding) {
  BytePositions opens(line, '<'), closes(line, '>');
  std::string kept;
  const size_t kept_from = SweepTagsOfLine(line, 0, line.size(), encoding, opens, closes, 0,
                                           [&](size_t from, size_t to) { kept.append(line, from, to - from); });
  kept.append(line, kept_from);
  line = std::move(kept);
}

namespace {

// The first eight bytes of a key, zero-padded: what its place is found by, with its length.
uint64_t KeyHead(std::string_view key) {
  uint64_t head = 0;
  std::memcpy(&head, key.data(), std::min(key.size(), sizeof head));
  return head;
}

}  // namespace

EntityReplacer::EntityReplacer(Encoding encoding, unsigned bucket_bits)
    : encoding_(encoding), bucket_bits_(bucket_bits), buckets_(size_t{1} << bucket_bits) {
  const std::span<const HtmlCommand> held(HtmlCommands.data(), HtmlCommandCount);
  std::span<const HtmlCommand> commands = held;
  if (encoding != HtmlCommandsEncoding) {
    carried_.reserve(held.size());
    for (const HtmlCommand& command : held) {
      HtmlCommand& carried = carried_.emplace_back();
      if (!WordInEncoding(command.Key, HtmlCommandsEncoding, encoding, carried.Key) ||
          !WordInEncoding(command.Text, HtmlCommandsEncoding, encoding, carried.Text)) {
        carried_.pop_back();
      }
    }
    commands = carried_;
  }
  // With two commands of one key, the first one wins.
  for (const HtmlCommand& command : commands) {
    if (FindOneByOne(command.Key)) continue;
    Slot& slot = slots_[slot_count_++];
    slot.command = &command;
    slot.key_size = command.Key.size();
    slot.text_size = command.Text.size();
    command.Key.copy(slot.key.data(), kPadded);
    command.Text.copy(slot.text.data(), kPadded);
  }
  ChooseMultiplier();
}

void EntityReplacer::ChooseMultiplier() {
  constexpr uint64_t kGolden = 0x9E3779B97F4A7C15ULL;
  const auto fill = [this](uint64_t multiplier) {  // returns how many keys found their place taken
    multiplier_ = multiplier;
    std::fill(buckets_.begin(), buckets_.end(), 0);
    size_t shared = 0;
    for (size_t i = 1; i < slot_count_; ++i) {
      const std::string& key = slots_[i].command->Key;
      uint8_t& bucket = buckets_[BucketOf(KeyHead(key), key.size())];
      shared += bucket != 0;
      bucket = bucket == 0 ? static_cast<uint8_t>(i) : kSharedBucket;
    }
    return shared;
  };
  uint64_t best = kGolden;
  size_t best_shared = SIZE_MAX;
  for (uint64_t tried = 0; tried < 16 && best_shared != 0; ++tried) {
    const uint64_t multiplier = kGolden * (2 * tried + 1);
    if (const size_t shared = fill(multiplier); shared < best_shared) {
      best = multiplier;
      best_shared = shared;
    }
  }
  fill(best);
}

const EntityReplacer::Slot* EntityReplacer::FindOneByOne(std::string_view key) const {
  for (size_t i = 1; i < slot_count_; ++i) {
    if (slots_[i].command->Key == key) return &slots_[i];
  }
  return nullptr;
}

const EntityReplacer::Slot* EntityReplacer::Find(std::string_view key) const {
  const uint8_t bucket = buckets_[BucketOf(KeyHead(key), key.size())];
  if (bucket == kSharedBucket) return FindOneByOne(key);
  const Slot& slot = slots_[bucket];
  return bucket != 0 && slot.command->Key == key ? &slot : nullptr;
}

size_t EntityReplacer::FindSemicolon(std::string_view after) const {
  // A ';' among the 26 bytes after the '&' is among its 26 characters; only in UTF-8 may one lie
  // further, up to the bytes of 26 characters.
  const size_t semicolon = after.substr(0, kEntityReach).find(';');
  if (semicolon != std::string_view::npos || encoding_ == Encoding::kCp437) return semicolon;
  return after.substr(0, BytesOfChars(after, kEntityReach, encoding_)).find(';');
}

const HtmlCommand* EntityReplacer::CommandFor(std::string_view entity) const {
  // The key: the entity cut to 25 characters, its ';' when that leaves room; an entity of fewer
  // bytes is its own key.
  const std::string_view name = entity.substr(0, entity.size() - 1);
  char cut[4 * kHtmlKeyBytes];  // a UTF-8 character takes up to four bytes
  std::string_view key = entity;
  if (name.size() >= kHtmlKeyBytes) {
    size_t key_size = kHtmlKeyBytes;
    size_t key_chars = key_size;
    if (encoding_ != Encoding::kCp437) {  // fewer bytes hold fewer characters
      key_size = BytesOfChars(name, kHtmlKeyBytes, encoding_);
      key_chars = CharCount(name.substr(0, key_size), encoding_);
    }
    std::memcpy(cut, name.data(), key_size);
    if (key_chars < kHtmlKeyBytes) cut[key_size++] = ';';
    key = std::string_view(cut, key_size);
  }
  const Slot* slot = Find(key);
  if (!slot) ShowWarning("Comando Sconosciuto \"" + TextForScreen(key, encoding_) + "\"");
  return slot ? slot->command : nullptr;
}

// The bytes that stay are moved down over what the entities leave, in one sweep, as StripTags
// does; only a text longer than its entity makes room for itself.
void EntityReplacer::Replace(std::string& piece, size_t& open_pos) const {
  open_pos = kNoOpen;
  size_t in = std::min(piece.find('&'), piece.size());
  size_t out = in;  // piece[0, out) is final; piece[in] is an '&'
  while (in < piece.size()) {
    const size_t reach = FindSemicolon(std::string_view(piece).substr(in + 1));
    if (reach == std::string_view::npos) {
      open_pos = out;
      break;
    }
    const size_t semicolon = in + 1 + reach;
    size_t next = in + 1;  // where the scan goes on
    if (const HtmlCommand* command = CommandFor(std::string_view(piece).substr(in, semicolon + 1 - in))) {
      const std::string& text = command->Text;
      next = semicolon + 1;
      if (text.size() > next - in) {
        piece.erase(out, in - out);
        piece.replace(out, next - in, text);
        next = out + text.size();
      } else {
        text.copy(piece.data() + out, text.size());
      }
      out += text.size();
    } else {
      piece[out++] = '&';
    }
    in = std::min(piece.find('&', next), piece.size());
    out = MoveDown(piece, next, in, out);
  }
  out = MoveDown(piece, in, piece.size(), out);  // an '&' that ends the scan, and what follows it
  piece.resize(out);
}

void ReplaceEntities(std::string& piece, size_t& open_pos) { EntityReplacer().Replace(piece, open_pos); }

void JoinCarry(std::string& piece, std::string& carry) {
  if (carry.empty()) return;
  piece.insert(0, carry);
  carry.clear();
}

void HtmlPass::Apply(std::string& piece, bool line_ended) {
  JoinCarry(piece, carry_);
  if (!scan_ended_ && !piece.empty()) {
    size_t open_pos = kNoOpen;
    if (kind_ == Kind::kTags) {
      StripTags(piece, open_pos);
    } else {
      entities_.Replace(piece, open_pos);
    }
    if (open_pos != kNoOpen && !line_ended) {
      // An unfinished tag may still close further on; an '&' is undecided only while fewer than
      // 26 characters follow it, and otherwise begins no entity, which ends the scan of its line.
      const size_t open_chars = CharCount(std::string_view(piece).substr(open_pos), encoding_);
      if (open_chars <= (kind_ == Kind::kTags ? kChunkBytes : kEntityReach)) {
        carry_.assign(piece, open_pos);
        piece.resize(open_pos);
      } else {
        scan_ended_ = kind_ == Kind::kEntities;
      }
    }
  }
  if (line_ended) scan_ended_ = false;
}

void RemoveTags(TextReader& in, TextWriter& out) {
  const TextForm form = in.Form();
  HtmlPass tags(HtmlPass::Kind::kTags, form.encoding);
  HtmlSweep sweep(form, nullptr, out);
  SweepOrReadLines(
      in, [&sweep](std::string_view span) { return sweep.Sweep(span); },
      [&](std::string& chunk, bool line_ended) {
        tags.Apply(chunk, line_ended);
        WriteChunk(out, chunk, line_ended);
      });
}

// The entity step reads the tag step's result as it would read it back from a file, so that both
// make one new content: the text is replaced once, and a program stopped at any moment leaves it
// wholly as it was or wholly converted. Over a whole line the entity step is one scan of it.
void RemoveTagsAndReplaceEntities(TextReader& in, TextWriter& out) {
  const TextForm form = in.Form();
  HtmlPass tags(HtmlPass::Kind::kTags, form.encoding);
  HtmlPass entities(HtmlPass::Kind::kEntities, form.encoding);
  const EntityReplacer replacer(form.encoding);
  ChunkRecutter recut(form.encoding);
  HtmlSweep sweep(form, &replacer, out);
  const auto replace_and_write = [&entities, &out](std::string& chunk, bool line_ended) {
    entities.Apply(chunk, line_ended);
    WriteChunk(out, chunk, line_ended);
  };
  SweepOrReadLines(
      in, [&sweep](std::string_view span) { return sweep.Sweep(span); },
      [&](std::string& chunk, bool line_ended) {
        tags.Apply(chunk, line_ended);
        recut.Put(chunk, line_ended, replace_and_write);
      });
}

void HtmlToText() {
  if (HtmlCommandCount == 0) {
    LoadHtmlCommands();
  } else {
    WritePlain("     (" + NumberText(static_cast<long long>(HtmlCommandCount)) + " comandi in memoria).");
    WriteLineEnd();
  }
  if (HtmlCommandCount == 0) {
    RewriteCurrentFile(RemoveTags, FilterReach::kWithinLines);
    WriteMarkup(
        "^C15Non sono stati caricati i comandi HTML%n^C07(è stata eseguita la sola eliminazione \"<..>\")"_dos);
    return;
  }
  RewriteCurrentFile(RemoveTagsAndReplaceEntities, FilterReach::kWithinLines);
}

void ResetHtmlCommands() {
  HtmlCommands = {};
  HtmlCommandCount = 0;
  HtmlCommandsEncoding = Encoding::kCp437;
}

}  // namespace zorva
