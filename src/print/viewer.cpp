#include "print/viewer.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include "console/markup.h"
#include "console/prompts.h"
#include "frame/file_errors.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/key_names.h"
#include "platform/text.h"
#include "platform/text_reader.h"

namespace zorva {
namespace {

constexpr size_t kLineCapacity = 255;
constexpr size_t kNumberWidth = 6;
// Text columns of a row: all 80, or what the 7 columns of a line number leave.
constexpr size_t kPlainRoom = 80;
constexpr size_t kNumberedRoom = 73;

// The heading takes two rows of the first screenful, so its first pause comes after 20 lines.
constexpr uint8_t kFirstRowCount = 2;
constexpr uint8_t kRowsPerPause = 22;

constexpr std::string_view kHeading = "%n^C10CONTENUTO DEL FILE:%n^C13-------------------%n^C15";
constexpr std::string_view kPausePrompt =
    "^C15[^C10PAUSA^C11...^C14UN TASTO^C11 per continuare, ^C14ESC^C11 per interrompere^C15]";
constexpr std::string_view kEndPrompt = "^C15[^C10FINE DEL FILE^C11...Premere ^C14UN TASTO^C15]";
constexpr std::string_view kStoppedPrompt = "^C15[^C10SCORRIMENTO INTERROTTO^C11...Premere ^C14UN TASTO^C15]";

// Reads the next line, keeping at most 255 bytes of it; the rest of a longer line is passed
// over in bounded pieces, so no line, however long, is held whole.
void ReadShownLine(TextReader& file, std::string& line) {
  line.clear();
  file.TakeLineBytes(line, kLineCapacity);
  std::string skipped;
  while (!file.AtEol()) {
    skipped.clear();
    file.TakeLineBytes(skipped, TextReader::kBufferSize);
  }
  file.SkipLineEnd();
}

// A line that fills its row exactly gets no line end (the cursor has already wrapped); a longer
// one is cut one column short and marked there.
void WriteShownLine(std::string_view line, size_t room) {
  if (line.size() > room) {
    WritePlain(line.substr(0, room - 1));
    WriteMarkup("^C13»^C15"_dos);
  } else {
    WritePlain(line);
    if (line.size() < room) WriteLineEnd();
  }
}

void WriteLineNumber(uint64_t number) { WriteMarkup("^C10" + NumberText(static_cast<long long>(number), kNumberWidth) + " ^C15"); }

}  // namespace

void ShowFileContent(bool with_numbers) {
  TextReader file;
  if (!file.Open(CurrentFile)) {
    ReportFileError("Non posso aprire il file"_dos, CurrentFile, file.Error());
    return;
  }
  WriteMarkup(kHeading);
  const size_t room = with_numbers ? kNumberedRoom : kPlainRoom;
  std::string line;
  uint64_t number = 0;  // wide enough never to wrap; the field grows past 6 digits
  uint8_t rows = kFirstRowCount;
  bool going_on = true;
  while (going_on && !file.AtEnd()) {
    ReadShownLine(file, line);
    ++number;
    if (with_numbers) WriteLineNumber(number);
    WriteShownLine(line, room);
    if (++rows == kRowsPerPause) {
      LastKey = WaitForKey(kPausePrompt);
      rows = 0;
      going_on = LastKey != kEscape;
    }
  }
  // A read error ends the text early: the user is told that what was shown is not the whole file.
  if (file.Failed()) {
    ReportFileError("Errore di lettura nel file"_dos, CurrentFile, EIO,
                    "Il resto del file non si può mostrare."_dos);
    going_on = false;
  }
  LastKey = WaitForKey(going_on ? kEndPrompt : kStoppedPrompt);
  file.Close();
}

}  // namespace zorva
