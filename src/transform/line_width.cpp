#include "transform/line_width.h"

#include <string>
#include <string_view>

#include "console/keyboard.h"
#include "console/markup.h"
#include "console/prompts.h"
#include "console/tones.h"
#include "control/line_operation.h"
#include "control/menu.h"
#include "platform/machine.h"

namespace zorva {

uint8_t MaxLineWidth = 0;
bool KeepSpaces = false;

namespace {

constexpr uint8_t kProposedWidth = 80;

// The field refuses 0 as it refuses a number above 255: the error tones, and the field offered
// again in the same place with the width it proposed. The line ends once, after the answer.
void AskLineWidth() {
  const Screen& screen = TheMachine().screen;
  const int column = screen.Column();
  const int row = screen.Row();
  const bool new_line = EditNewLine;
  EditNewLine = false;
  MaxLineWidth = kProposedWidth;
  for (uint8_t typed = MaxLineWidth;; typed = MaxLineWidth) {
    ReadByteNumber(typed, false, column, row);
    if (typed != 0) {
      MaxLineWidth = typed;
      break;
    }
    ToneError();
  }
  EditNewLine = new_line;
  if (EditNewLine) WriteLineEnd();
}

void AskWrapSettings() {
  WriteMarkup("^C11Dammi il ^C13numero massimo^C11 di ^C13caratteri^C11 da mettere in ogni ^C13riga^C11:%n"
              "  Max.Num.Car. (tra 1 e 255) = ^C14");
  AskLineWidth();
  WriteMarkup("^C11Vanno ^C13preservati^C11 i caratteri \"^C13spazio^C11\" durante il taglio? "
              " ^C11[^C10S^C11/^C10N^C11]? ^C14");
  KeepSpaces = AskYesNo() == 'S';
}

// Pending has reached the width: its first part is written as a line and the rest stays pending.
// The cut is at the last space, where the spaces of the break never end the written line (unless
// the line is nothing but spaces) and are dropped or carried to the next one; without a space the
// word is cut hard.
void BreakPending(std::string& pending) {
  const size_t last_space = pending.rfind(' ');
  if (last_space == std::string::npos) {
    WriteChunk(WorkingFile, pending, true);
    pending.clear();
    return;
  }
  const size_t last_word_byte = pending.find_last_not_of(' ', last_space);
  const size_t written = last_word_byte == std::string::npos ? last_space + 1 : last_word_byte + 1;
  WriteChunk(WorkingFile, std::string_view(pending).substr(0, written), true);
  pending.erase(0, KeepSpaces ? written : last_space + 1);
}

}  // namespace

void WrapLines() {
  if (AskSettings) {
    AskSettings = false;
    AskWrapSettings();
  }
  BeginLineOperation();
  const size_t width = MaxLineWidth;
  std::string pending;
  // A break that has just left nothing pending has ended its line already: a line end right after
  // it adds no empty line of its own, so a line of exactly the width comes out as it went in.
  bool broken_clean = false;
  for (;;) {
    if (SourceCopy.AtEnd()) {
      if (!pending.empty()) WriteChunk(WorkingFile, pending, true);
      break;
    }
    if (SourceCopy.AtEol()) {
      if (!broken_clean) WriteChunk(WorkingFile, pending, true);
      SourceCopy.SkipLineEnd();
      pending.clear();
      broken_clean = false;
      continue;
    }
    SourceCopy.TakeLineBytes(pending, width - pending.size());
    broken_clean = false;
    if (pending.size() == width) {
      BreakPending(pending);
      broken_clean = pending.empty();
    }
  }
  EndLineOperation();
}

void ResetLineWidthState() {
  MaxLineWidth = 0;
  KeepSpaces = false;
}

}  // namespace zorva
