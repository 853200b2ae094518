#include "print/viewer.h"

#include <cerrno>
#include <string_view>

#include "console/markup.h"
#include "console/prompts.h"
#include "frame/current_form.h"
#include "frame/file_errors.h"
#include "frame/run_state.h"
#include "platform/dos_text.h"
#include "platform/key_names.h"
#include "platform/machine.h"
#include "platform/text.h"
#include "platform/text_reader.h"

namespace zorva {
namespace {

constexpr size_t kNumberWidth = 6;

// The heading takes two rows of the first screenful, so its first pause comes after 20 lines.
constexpr uint8_t kFirstRowCount = 2;
constexpr uint8_t kRowsPerPause = 22;

constexpr std::string_view kHeading = "%n^C10CONTENUTO DEL FILE:%n^C13-------------------%n^C15";
constexpr std::string_view kPausePrompt =
    "^C15[^C10PAUSA^C11...^C14UN TASTO^C11 per continuare, ^C14ESC^C11 per interrompere^C15]";
constexpr std::string_view kEndPrompt = "^C15[^C10FINE DEL FILE^C11...Premere ^C14UN TASTO^C15]";
constexpr std::string_view kStoppedPrompt = "^C15[^C10SCORRIMENTO INTERROTTO^C11...Premere ^C14UN TASTO^C15]";

constexpr int kNumberColour = 10;
constexpr int kMarkColour = 13;
constexpr int kTextColour = 15;
constexpr std::string_view kMark = "\xAF";  // "»" in code page 437

// What the markup piece "^Cnn" + text + "^C15" writes, for a text that holds no escape, with the
// colours set straight instead of parsed: a number or a mark comes with every line shown.
void WriteInColour(Screen& screen, int colour, std::string_view text) {
  screen.SetTextColour(colour);
  screen.Write(text);
  screen.SetTextColour(kTextColour);
}

// The number, right-aligned in 6 columns and a blank, and the mark in their colours; the file's own
// characters literally, so that a '^' or '%' of the text is shown, never taken as an escape.
void WriteShownLine(Screen& screen, const ShownLine& line) {
  if (line.number != 0) {
    WriteInColour(screen, kNumberColour, NumberText(static_cast<long long>(line.number), kNumberWidth) + ' ');
  }
  screen.Write(line.text);
  if (line.marked) {
    WriteInColour(screen, kMarkColour, kMark);
  } else if (line.line_end) {
    screen.NewLine();
  }
}

}  // namespace

void ShownLines::PassOverRestOfLine() {
  while (!text_.AtEol()) {
    skipped_.clear();
    text_.TakeLineChars(skipped_, TextReader::kBufferSize);
  }
}

void ShowFileContent(const std::string& name, bool with_numbers) {
  TextReader file;
  if (!file.Open(name)) {
    ReportFileError("Non posso aprire il file"_dos, name, file.Error());
    return;
  }
  file.SetForm(FormOfText(name));
  WriteMarkup(kHeading);
  Screen& screen = TheMachine().screen;
  ShownLines lines(file, with_numbers);
  ShownLine line;
  uint8_t rows = kFirstRowCount;
  bool going_on = true;
  while (going_on && lines.Next(line)) {
    WriteShownLine(screen, line);
    if (++rows == kRowsPerPause) {
      LastKey = WaitForKey(kPausePrompt);
      rows = 0;
      going_on = LastKey != kEscape;
    }
  }
  // A read error ends the text early: the user is told that what was shown is not the whole file.
  if (file.Failed()) {
    ReportFileError("Errore di lettura nel file"_dos, name, EIO, "Il resto del file non si può mostrare."_dos);
    going_on = false;
  }
  LastKey = WaitForKey(going_on ? kEndPrompt : kStoppedPrompt);
  file.Close();
}

}  // namespace zorva
