#include "transform/html_to_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "transform/span_filters.h"
#include "platform/dos_text.h"
#include "platform/file_names.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "transform/replace_pairs.h"

namespace zorva {

std::array<HtmlCommand, kMaxHtmlCommands> HtmlCommands;
size_t HtmlCommandCount = 0;
Encoding HtmlCommandsEncoding = Encoding::kCp437;

namespace {

// How far after an '&' its ';' is looked for.
constexpr size_t kEntityReach = 26;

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

// Deleting each tag and looking again at the byte that moves into its place comes to copying the
// bytes outside tags down over the tags, in one sweep. A '<' at offset q is closed only by a '>'
// before limit(q); one that is not stays with what follows it up to there, where the sweep goes
// on; at the end of the piece it is the unfinished tag.
template <typename Limit>
void StripTagsBefore(std::string& piece, size_t& open_pos, Limit limit) {
  open_pos = kNoOpen;
  size_t in = piece.find('<');
  if (in == std::string::npos) return;
  size_t out = in;
  while (in < piece.size()) {  // piece[in] is a '<'
    const size_t end = std::min(limit(in), piece.size());
    const size_t close = std::string_view(piece).substr(in + 1, end - in - 1).find('>');
    size_t next = end;
    if (close != std::string_view::npos) {
      next = in + 2 + close;
    } else if (end == piece.size()) {
      open_pos = out;
      break;
    } else {
      out = MoveDown(piece, in, end, out);
    }
    in = std::min(piece.find('<', next), piece.size());
    out = MoveDown(piece, next, in, out);
  }
  out = MoveDown(piece, in, piece.size(), out);  // the unfinished tag, if any
  piece.resize(out);
}

}  // namespace

void StripTags(std::string& piece, size_t& open_pos) {
  StripTagsBefore(piece, open_pos, [](size_t) { return std::string::npos; });
}

// The chunks of a line are 220 characters from its start. A tag left open in a chunk waits for the
// next one, no further: its '>' must come before the end of the chunk after its own.
void StripTagsOfLine(std::string& line, Encoding encoding) {
  size_t open_pos;
  // A line of at most two chunks' bytes has at most two chunks, and then no tag meets that end.
  if (encoding == Encoding::kCp437 || line.size() <= 2 * kChunkBytes) {
    StripTagsBefore(line, open_pos, [](size_t q) { return (q / kChunkBytes + 2) * kChunkBytes; });
    return;
  }
  // The chunk after a tag's own ends at least 221 bytes after its '<': when every '<' has a '>'
  // within 220 bytes, every tag is closed in time, and the chunks need not be counted out.
  bool all_closed_in_time = true;
  for (size_t q = line.find('<'); q != std::string::npos && all_closed_in_time; q = line.find('<', q + 1)) {
    all_closed_in_time = std::memchr(line.data() + q + 1, '>', std::min(kChunkBytes, line.size() - q - 1)) != nullptr;
  }
  if (all_closed_in_time) {
    StripTags(line, open_pos);
    return;
  }
  // Counted before the sweep, which moves the bytes it keeps over those it has passed.
  std::vector<size_t> chunk_starts;
  for (size_t at = 0; at < line.size(); at += BytesOfChars(std::string_view(line).substr(at), kChunkBytes, encoding)) {
    chunk_starts.push_back(at);
  }
  StripTagsBefore(line, open_pos, [&chunk_starts](size_t q) {
    const auto chunk = static_cast<size_t>(std::upper_bound(chunk_starts.begin(), chunk_starts.end(), q) -
                                           chunk_starts.begin()) - 1;
    return chunk + 2 < chunk_starts.size() ? chunk_starts[chunk + 2] : std::string::npos;
  });
}

size_t EntityReplacer::SlotOf(std::string_view key) {
  uint64_t head = 0;
  std::memcpy(&head, key.data(), std::min(key.size(), sizeof head));
  return static_cast<size_t>(((head ^ key.size()) * 0x9E3779B97F4A7C15ULL) >> 56) % kSlots;
}

EntityReplacer::EntityReplacer(Encoding encoding) : encoding_(encoding) {
  static_assert(kSlots > 2 * kMaxHtmlCommands && (kSlots & (kSlots - 1)) == 0);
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
    if (Find(command.Key)) continue;
    size_t slot = SlotOf(command.Key);
    while (slots_[slot]) slot = (slot + 1) % kSlots;
    slots_[slot] = &command;
  }
}

const HtmlCommand* EntityReplacer::Find(std::string_view entity) const {
  for (size_t slot = SlotOf(entity); slots_[slot]; slot = (slot + 1) % kSlots) {
    if (slots_[slot]->Key == entity) return slots_[slot];
  }
  return nullptr;
}

// The bytes that stay are moved down over what the entities leave, in one sweep, as StripTags
// does; only a text longer than its entity makes room for itself.
void EntityReplacer::Replace(std::string& piece, size_t& open_pos) const {
  const bool bytes_are_chars = encoding_ == Encoding::kCp437;
  open_pos = kNoOpen;
  size_t in = std::min(piece.find('&'), piece.size());
  size_t out = in;  // piece[0, out) is final; piece[in] is an '&'
  while (in < piece.size()) {
    // A ';' among the 26 bytes after the '&' is among its 26 characters; only in UTF-8 may one
    // lie further, up to the bytes of 26 characters.
    const std::string_view after = std::string_view(piece).substr(in + 1);
    size_t reach = after.substr(0, kEntityReach).find(';');
    if (reach == std::string_view::npos && !bytes_are_chars) {
      reach = after.substr(0, BytesOfChars(after, kEntityReach, encoding_)).find(';');
    }
    if (reach == std::string_view::npos) {
      open_pos = out;
      break;
    }
    const size_t semicolon = in + 1 + reach;
    // The key: the entity cut to 25 characters, its ';' when that leaves room.
    const std::string_view name(piece.data() + in, semicolon - in);
    char key[4 * kHtmlKeyBytes];  // a UTF-8 character takes up to four bytes
    size_t key_size = std::min(name.size(), kHtmlKeyBytes);
    size_t key_chars = key_size;
    if (!bytes_are_chars && name.size() >= kHtmlKeyBytes) {  // fewer bytes hold fewer characters
      key_size = BytesOfChars(name, kHtmlKeyBytes, encoding_);
      key_chars = CharCount(name.substr(0, key_size), encoding_);
    }
    std::memcpy(key, name.data(), key_size);
    if (key_chars < kHtmlKeyBytes) key[key_size++] = ';';
    const std::string_view entity(key, key_size);
    size_t next = in + 1;  // where the scan goes on
    if (const HtmlCommand* command = Find(entity)) {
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
      ShowWarning("Comando Sconosciuto \"" + TextForScreen(entity, encoding_) + "\"");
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

namespace {

bool HoldsNoMarkup(std::string_view line) {
  return line.find('<') == std::string_view::npos && line.find('&') == std::string_view::npos;
}

// The text line by line. A line the buffered span holds whole goes through convert_line(line),
// which gives it what its chunks would get; a line whose end the span does not hold yet is read
// chunk by chunk, as the frame reads a file, and each chunk goes to convert_chunk(chunk, ended),
// which writes what it gives.
template <typename ConvertLine, typename ConvertChunk>
void ConvertLines(TextReader& in, TextWriter& out, ConvertLine convert_line, ConvertChunk convert_chunk) {
  std::string line, chunk;
  while (!in.AtEnd()) {
    PassLinesInSpan(in, out, TextReader::kBufferSize, HoldsNoMarkup, [&](std::string_view text) {
      line.assign(text);
      convert_line(line);
      WriteChunk(out, line, true);
    });
    for (bool ended = false; !ended && !in.AtEnd();) {
      ReadChunk(in, chunk, ended);
      convert_chunk(chunk, ended);
    }
  }
}

}  // namespace

void RemoveTags(TextReader& in, TextWriter& out) {
  const Encoding encoding = in.Form().encoding;
  HtmlPass tags(HtmlPass::Kind::kTags, encoding);
  const auto strip_line = [encoding](std::string& line) { StripTagsOfLine(line, encoding); };
  ConvertLines(in, out, strip_line, [&](std::string& chunk, bool line_ended) {
    tags.Apply(chunk, line_ended);
    WriteChunk(out, chunk, line_ended);
  });
}

// The entity step reads the tag step's result as it would read it back from a file, so that both
// make one new content: the text is replaced once, and a program stopped at any moment leaves it
// wholly as it was or wholly converted. Over a whole line the entity step is one scan of it.
void RemoveTagsAndReplaceEntities(TextReader& in, TextWriter& out) {
  const Encoding encoding = in.Form().encoding;
  HtmlPass tags(HtmlPass::Kind::kTags, encoding);
  HtmlPass entities(HtmlPass::Kind::kEntities, encoding);
  const EntityReplacer replacer(encoding);
  ChunkRecutter recut(encoding);
  const auto replace_and_write = [&entities, &out](std::string& chunk, bool line_ended) {
    entities.Apply(chunk, line_ended);
    WriteChunk(out, chunk, line_ended);
  };
  ConvertLines(
      in, out,
      [&replacer, encoding](std::string& line) {
        StripTagsOfLine(line, encoding);
        size_t open_pos;
        replacer.Replace(line, open_pos);
      },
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
    RewriteCurrentFile(RemoveTags);
    WriteMarkup(
        "^C15Non sono stati caricati i comandi HTML%n^C07(è stata eseguita la sola eliminazione \"<..>\")"_dos);
    return;
  }
  RewriteCurrentFile(RemoveTagsAndReplaceEntities);
}

void ResetHtmlCommands() {
  HtmlCommands = {};
  HtmlCommandCount = 0;
  HtmlCommandsEncoding = Encoding::kCp437;
}

}  // namespace zorva
