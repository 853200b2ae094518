#include "analysis/scramble.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "analysis/text_chars.h"
#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "frame/current_form.h"
#include "frame/file_errors.h"
#include "frame/line_operation.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/file_replacement.h"
#include "platform/file_stamps.h"
#include "platform/host_paths.h"
#include "platform/key_names.h"
#include "platform/text.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

namespace {

// What tells 'R' and 'T' apart.
struct ScrambleRun {
  bool scramble;  // false: undo the scrambling
  std::string_view prefix;  // completes the title's word: "C" Crittografazione, "Dec" Decrittografazione
  std::string_view extension;
  std::string_view read_label;  // labels of one length, so that the two sums start in one column
  std::string_view written_label;
};
constexpr ScrambleRun kScrambling{true, "C", ".CRT", "CRC file ORIGINALE.......", "CRC file CRITTOGRAFATO..."};
constexpr ScrambleRun kUnscrambling{false, "Dec", ".DCR", "CRC file CRITTOGRAFATO.....",
                                    "CRC file DECRITTOGRAFATO..."};

// Transforms bytes in place and adds them to the sums. The work goes in runs of a fixed length,
// which the compiler turns into vector code; the method is fixed per instance for the same reason.
template <uint8_t kMethod, bool kScramble>
void TransformBytes(uint8_t* bytes, size_t size, ByteSums& sums) {
  constexpr size_t kRun = 64;
  uint32_t read = 0, written = 0;
  auto one = [&](size_t i) {
    const uint8_t b = bytes[i];
    const uint8_t c = kScramble ? ScrambleByte(b, kMethod) : UnscrambleByte(b, kMethod);
    read += b;
    written += c;
    bytes[i] = c;
  };
  size_t i = 0;
  for (; i + kRun <= size; i += kRun) {
    for (size_t k = 0; k < kRun; ++k) one(i + k);
  }
  for (; i < size; ++i) one(i);
  sums.read += read;
  sums.written += written;
}

using Transform = void (*)(uint8_t*, size_t, ByteSums&);

Transform TransformFor(uint8_t method, bool scramble) {
  static constexpr Transform kScramblers[] = {TransformBytes<'1', true>, TransformBytes<'2', true>,
                                              TransformBytes<'3', true>, TransformBytes<'4', true>};
  static constexpr Transform kUnscramblers[] = {TransformBytes<'1', false>, TransformBytes<'2', false>,
                                                TransformBytes<'3', false>, TransformBytes<'4', false>};
  return (scramble ? kScramblers : kUnscramblers)[method - '1'];
}

uint8_t ReadOneOf(std::string_view keys) {
  for (;;) {
    const KeyPair key = ReadKeyPairUpper();
    if (key.character != kExtendedKey && keys.find(static_cast<char>(key.character)) != std::string_view::npos) {
      return key.character;
    }
  }
}

// The characters of a line of a UTF-8 text transformed: a code page 437 character by its code,
// written as the character of the code it becomes, so that the copy is the UTF-8 text of the DOS
// text's copy; a character code page 437 lacks is copied as it is. The sums add the codes, as
// they add a DOS text's bytes, and a foreign character's bytes in both.
class CharTransform {
 public:
  CharTransform(uint8_t method, bool scramble) {
    for (unsigned c = 0; c < 256; ++c) {
      const auto b = static_cast<uint8_t>(c);
      code_[c] = scramble ? ScrambleByte(b, method) : UnscrambleByte(b, method);
      std::string bytes;
      AppendChar(bytes, code_[c], Encoding::kUtf8);
      bytes.copy(utf8_[c].bytes, bytes.size());
      utf8_[c].length = static_cast<uint8_t>(bytes.size());
    }
  }
  void Apply(std::string_view chunk, std::string& out, ByteSums& sums) const {
    // A character of one byte becomes one of up to three, any other one of up to as many bytes.
    out.resize(3 * chunk.size());
    char* end = out.data();
    ForEachChar(chunk, Encoding::kUtf8, [&](int code, std::string_view bytes) {
      if (code == kForeignChar) {
        end = std::copy(bytes.begin(), bytes.end(), end);
        for (const char byte : bytes) {
          sums.read += static_cast<uint8_t>(byte);
          sums.written += static_cast<uint8_t>(byte);
        }
        return;
      }
      sums.read += static_cast<uint32_t>(code);
      sums.written += code_[code];
      // Three bytes written whatever the length: the next character writes over the others.
      std::memcpy(end, utf8_[code].bytes, 3);
      end += utf8_[code].length;
    });
    out.resize(static_cast<size_t>(end - out.data()));
  }

 private:
  std::array<uint8_t, 256> code_{};
  struct Utf8Char {
    char bytes[3] = {};
    uint8_t length = 0;
  };
  std::array<Utf8Char, 256> utf8_{};  // the character of each transformed code
};

// Line ends are not transformed and not counted; each line is written with the form's line end.
// change(chunk, sums) gives what a chunk becomes.
template <typename Change>
ByteSums TransformLines(TextReader& in, TextWriter& out, Change change) {
  ByteSums sums;
  std::string chunk;
  ForEachChunk(in, [&](std::string_view piece, bool line_ended) {
    chunk.assign(piece);
    WriteChunk(out, change(chunk, sums), line_ended);
  });
  return sums;
}

ByteSums TransformLines(TextReader& in, TextWriter& out, uint8_t method, bool scramble) {
  if (in.Form().IsUtf8()) {
    const CharTransform chars(method, scramble);
    std::string changed;
    return TransformLines(in, out, [&](const std::string& chunk, ByteSums& sums) -> std::string_view {
      chars.Apply(chunk, changed, sums);
      return changed;
    });
  }
  const Transform transform = TransformFor(method, scramble);
  return TransformLines(in, out, [transform](std::string& chunk, ByteSums& sums) -> std::string_view {
    transform(reinterpret_cast<uint8_t*>(chunk.data()), chunk.size(), sums);
    return chunk;
  });
}

// Every byte up to the physical end, line ends and 0x1A included: the output is as long as the input.
ByteSums TransformAllBytes(TextReader& in, TextWriter& out, Transform transform) {
  constexpr size_t kBlock = 64 * 1024;
  ByteSums sums;
  std::string block;
  for (std::string_view bytes = in.TakeRawBytes(kBlock); !bytes.empty(); bytes = in.TakeRawBytes(kBlock)) {
    block.assign(bytes);
    transform(reinterpret_cast<uint8_t*>(block.data()), block.size(), sums);
    out.Write(block);
  }
  return sums;
}

ByteSums Transformed(TextReader& in, TextWriter& out, const ScrambleSettings& settings, bool scramble) {
  if (settings.ScrambleMode == 'L') return TransformLines(in, out, settings.ScrambleMethod, scramble);
  return TransformAllBytes(in, out, TransformFor(settings.ScrambleMethod, scramble));
}

ScrambleSettings ChooseScrambling(std::string_view prefix, const ScrambleSettings& last) {
  ScrambleSettings settings = last;
  WriteMarkup("%n^C11Scegli il ^C13metodo^C11 di ^C15" + std::string(prefix) + "^C11rittogra" +
              "fazione da utilizzare:%n");
  WriteMarkup(
      "  [^C151^C11] Scambio del nibble alto con quello basso%n  [^C152^C11] Rotazione di 2 bit verso "
      "destra%n  [^C153^C11] Complemento a uno (negazione numero binario)%n  [^C154^C11] Complemento a "
      "due (complemento a uno +1)%n");
  WriteMarkup("  ^C15>^C11> ");
  const uint8_t method = ReadOneOf("12340\x1b");
  if (method == '0' || method == kEscape) {
    settings.ScrambleMethod = 0;
    return settings;
  }
  settings.ScrambleMethod = method;
  ToneClick();
  WriteMarkup("^C14" + std::string(1, static_cast<char>(method)) +
              "%n^C11Il metodo deve essere ^C13applicato^C11:%n" + "  [^C15L^C11] sulle linee%n" +
              "  [^C15C^C11] sui caratteri (tutti)%n");
  WriteMarkup("  ^C15>^C11> ");
  const uint8_t mode = ReadOneOf("LC\x1b");
  if (mode == kEscape) {
    settings.ScrambleMode = 0;
    return settings;
  }
  settings.ScrambleMode = mode;
  ToneClick();
  WriteMarkup("^C14" + std::string(1, static_cast<char>(mode)) + "%n^C11");
  ShowWait();
  return settings;
}

void ShowSum(std::string_view label, uint32_t sum) {
  WritePlain(std::string(label) + NumberText(static_cast<int32_t>(sum)));
  WriteLineEnd();
}

// The copy goes through a new file put in place only once complete: an output that is the input
// itself (a ".CRT" scrambled again) is read to its end before its name is given to the result.
void TransformCurrentFile(const ScrambleRun& run, const ScrambleSettings& settings) {
  if (!settings.Chosen()) return;
  const PathParts parts = SplitPath(CurrentFile);
  const std::string target = parts.directory + parts.name + std::string(run.extension);
  const TextForm form = CurrentForm();
  TextReader in;
  if (!in.Open(CurrentFile)) {
    ReportFileError("Non posso leggere il file"_dos, CurrentFile, in.Error());
    return;
  }
  in.SetForm(form);
  if (SameFile(CurrentFile, target)) {
    WriteMarkup("^C14Il file di destinazione è il file stesso: il risultato ne prende il posto.%n"_dos);
  }
  FileReplacement output;
  if (!output.Begin(target)) {
    ReportFileError("Non posso creare il file"_dos, target, output.Error() ? output.Error() : EIO);
    return;
  }
  output.Out().SetForm(form);
  const ByteSums sums = Transformed(in, output.Out(), settings, run.scramble);
  const bool read_whole = !in.Failed();
  in.Close();
  if (!read_whole) {
    output.Abandon();
    ReportFileError("Non ho potuto leggere tutto il file"_dos, CurrentFile, EIO, "Nessun file è stato cambiato."_dos);
    return;
  }
  if (!output.Commit(StampNow())) {
    ReportFileError("Non ho potuto scrivere il file"_dos, target, output.Error() ? output.Error() : EIO,
                    "Nessun file è stato cambiato."_dos);
    return;
  }
  // A copy by lines is a text of the same form, and is read back so in this run whatever its bytes
  // look like; a copy of every byte is no text of any form, and 'T' takes its bytes as they are.
  if (settings.ScrambleMode == 'L') NoteFormWritten(target, form);
  WriteMarkup("^C11");
  ShowSum(run.read_label, sums.read);
  ShowSum(run.written_label, sums.written);
  WriteLineEnd();
}

}  // namespace

ScrambleSettings AskScrambleSettings(const ScrambleSettings& last) {
  return ChooseScrambling(kScrambling.prefix, last);
}
ScrambleSettings AskUnscrambleSettings(const ScrambleSettings& last) {
  return ChooseScrambling(kUnscrambling.prefix, last);
}

ByteSums Scramble(TextReader& in, TextWriter& out, const ScrambleSettings& settings) {
  return Transformed(in, out, settings, true);
}
ByteSums Unscramble(TextReader& in, TextWriter& out, const ScrambleSettings& settings) {
  return Transformed(in, out, settings, false);
}

void ScrambleFile(const ScrambleSettings& settings) { TransformCurrentFile(kScrambling, settings); }
void UnscrambleFile(const ScrambleSettings& settings) { TransformCurrentFile(kUnscrambling, settings); }

}  // namespace zorva
