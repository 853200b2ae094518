#include "transform/html_to_text.h"

#include <algorithm>
#include <string_view>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "transform/replace_pairs.h"

namespace zorva {

std::array<HtmlCommand, kMaxHtmlCommands> HtmlCommands;
size_t HtmlCommandCount = 0;

namespace {

// How far after an '&' its ';' is looked for.
constexpr size_t kEntityReach = 26;

void ReadHtmlCommands(TextReader& file) {
  size_t count = 0;
  std::string line, name;
  while (!file.AtEnd() && count < kMaxHtmlCommands) {
    ReadCompanionLine(file, line);
    if (line.empty()) continue;
    HtmlCommand& command = HtmlCommands[count++];
    SplitPair(line, name, command.Text);
    command.Key = CutTo("&" + name + ";", kHtmlKeyBytes);
  }
  HtmlCommandCount = count;
  if (!file.AtEnd()) {
    const std::string limit = "Posso mantanere in memoria solo i primi " + NumberText(kMaxHtmlCommands) + " comandi HTML!";
    LogError("!!! ATTENZIONE !!! " + limit);
    WriteMarkup("%n^C12!!! ATTENZIONE !!!^C15%n");
    WritePlain(limit);
    WriteLineEnd();
    ReadKeyPair();
  }
}

// The first entry with this key: with two of the same name, the first one wins.
const HtmlCommand* FindHtmlCommand(std::string_view entity) {
  const auto held = HtmlCommands.begin() + static_cast<std::ptrdiff_t>(HtmlCommandCount);
  const auto found =
      std::find_if(HtmlCommands.begin(), held, [entity](const HtmlCommand& c) { return c.Key == entity; });
  return found == held ? nullptr : &*found;
}

// Moves piece[from, to) down to `out`; returns the position after the moved bytes.
size_t MoveDown(std::string& piece, size_t from, size_t to, size_t out) {
  std::copy(piece.begin() + static_cast<std::ptrdiff_t>(from), piece.begin() + static_cast<std::ptrdiff_t>(to),
            piece.begin() + static_cast<std::ptrdiff_t>(out));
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
    LogError("!!! ERRORE !!! Impossibile aprire il file contenente i comandi HTML (\"" + name + "\")");
    WriteMarkup("%n^C12!!! ERRORE !!!^C15%nImpossibile aprire il file contenente i ^C13comandi HTML^C15%n(\"");
    WritePlain(name);  // shown as it is: a name may hold '^' or '%'
    WriteMarkup("\")%n");
    ReadKeyPair();
  }
  WritePlain(NumberText(static_cast<long long>(HtmlCommandCount)) + " comandi caricati.");
  WriteLineEnd();
}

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
    const size_t next = std::min(piece.find('<', close + 1), piece.size());
    out = MoveDown(piece, close + 1, next, out);
    in = next;
  }
  out = MoveDown(piece, in, piece.size(), out);  // the unfinished tag, if any
  piece.resize(out);
}

void ReplaceEntities(std::string& piece, size_t& open_pos) {
  open_pos = kNoOpen;
  for (size_t i = piece.find('&'); i != std::string::npos;) {
    const size_t reach = std::string_view(piece).substr(i + 1, kEntityReach).find(';');
    if (reach == std::string_view::npos) {
      open_pos = i;
      return;
    }
    const size_t semicolon = i + 1 + reach;
    std::string entity = CutTo(std::string_view(piece).substr(i, semicolon - i), kHtmlKeyBytes);
    if (entity.size() < kHtmlKeyBytes) entity += ';';
    if (const HtmlCommand* command = FindHtmlCommand(entity)) {
      piece.replace(i, semicolon + 1 - i, command->Text);
      i = piece.find('&', i + command->Text.size());
    } else {
      ShowWarning("Comando Sconosciuto \"" + entity + "\"");
      i = piece.find('&', i + 1);
    }
  }
}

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
      ReplaceEntities(piece, open_pos);
    }
    if (open_pos != kNoOpen && !line_ended) {
      // An unfinished tag may still close further on; an '&' is undecided only while fewer than
      // 26 bytes follow it, and otherwise begins no entity, which ends the scan of its line.
      const size_t open_bytes = piece.size() - open_pos;
      if (open_bytes <= (kind_ == Kind::kTags ? kChunkBytes : kEntityReach)) {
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
  HtmlPass tags(HtmlPass::Kind::kTags);
  FilterByChunks(in, out, [&tags](std::string& chunk, bool line_ended) {
    tags.Apply(chunk, line_ended);
    return true;
  });
}

// The entity step reads the tag step's result as it would read it back from a file, so that both
// make one new content: the text is replaced once, and a program stopped at any moment leaves it
// wholly as it was or wholly converted.
void RemoveTagsAndReplaceEntities(TextReader& in, TextWriter& out) {
  HtmlPass tags(HtmlPass::Kind::kTags);
  HtmlPass entities(HtmlPass::Kind::kEntities);
  ChunkRecutter recut;
  const auto replace_and_write = [&entities, &out](std::string& chunk, bool line_ended) {
    entities.Apply(chunk, line_ended);
    WriteChunk(out, chunk, line_ended);
  };
  FilterByChunks(in, out, [&](std::string& chunk, bool line_ended) {
    tags.Apply(chunk, line_ended);
    recut.Put(chunk, line_ended, replace_and_write);
    return false;  // written by replace_and_write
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
}

}  // namespace zorva
