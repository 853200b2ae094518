// The printed text: the rows of the formatted text sent to a destination, each as LinePrefix, the
// row, LineSuffix and a line end, for every page or only the even or the odd ones, with a pause
// before every printed page after the first. Pages are told by their row count alone: no form feed
// is ever sent. The rows are read in the form of the formatted text's reader and written in the
// form of the destination's writer.
#pragma once

#include <cstdint>

#include "platform/text_reader.h"
#include "platform/text_writer.h"
#include "print/print_settings.h"

namespace zorva {

// The person at the printer, as a print run meets them.
class PrintPacing {
 public:
  virtual ~PrintPacing() = default;
  // A page begins: it is sent, or read and skipped.
  virtual void PageBegins(uint64_t page, bool skipped) = 0;
  // Before a page to be printed, after the first: ' ' prints it, 'S' skips it, ESC stops the run.
  // What came before has reached the destination in full.
  virtual char PauseBeforePage() = 0;
};

// The pages of one print run: 'S' every page, 'P' the even pages, 'D' the odd pages.
struct PageChoice {
  char key = 'S';
  bool skip_first = false;  // the first page is skipped as well, whatever the key
};

// Sends the formatted text to the destination. A full last page ends the run (no pause and no
// empty sheet follow it); a partial one is filled with empty rows when EjectLastSheet is set and
// the run was not stopped. False as soon as the destination fails; its cause is in `destination`.
bool PrintText(TextReader& formatted, TextWriter& destination, const PrintSettingsRecord& settings,
               const PageChoice& pages, PrintPacing& pacing);

}  // namespace zorva
