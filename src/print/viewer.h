// Menu keys 'V' and 'M': a file shown one screenful at a time, as it is or behind line numbers.
// The viewer only reads; it writes nothing but the screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_form.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// A line of the text as a row of the viewer shows it.
struct ShownLine {
  uint64_t number = 0;    // from 1; 0 without numbers
  std::string text;       // what the row shows of the line: a screen cell for each character
  bool marked = false;    // the line goes on past the row: the mark "»" closes the row
  bool line_end = false;  // the row is not full, so a line end follows; a full row has wrapped
};

// The lines of a text as the viewer shows them, read one at a time: each cut to the room of its
// row, however wide its number grows. Of a line longer than 255 characters the rest is passed over
// in bounded pieces, so no line is held whole. The lines end as the reader's form says; a UTF-8
// text's characters become the screen cells that show them, so that rows are cut by characters.
// Next runs once for every line shown: it is defined here, where the viewer's loop can take it in.
class ShownLines {
 public:
  static constexpr size_t kLineCapacity = 255;
  static constexpr size_t kPlainRoom = 80;
  static constexpr size_t kNumberedRoom = 73;  // what the 7 columns of a line number leave

  ShownLines(TextReader& text, bool with_numbers)
      : text_(text), with_numbers_(with_numbers), utf8_(text.Form().IsUtf8()) {}

  // The next line; false at the end of the text.
  bool Next(ShownLine& line) {
    if (text_.AtEnd()) return false;
    line.text.clear();
    text_.TakeLineChars(line.text, kLineCapacity);
    if (!text_.AtEol()) PassOverRestOfLine();
    text_.SkipLineEnd();
    if (utf8_) ToScreenCells(line.text);
    ++number_;
    line.number = with_numbers_ ? number_ : 0;
    const size_t room = with_numbers_ ? kNumberedRoom : kPlainRoom;
    line.marked = line.text.size() > room;
    line.line_end = line.text.size() < room;
    if (line.marked) line.text.resize(room - 1);
    return true;
  }

 private:
  void PassOverRestOfLine();

  TextReader& text_;
  const bool with_numbers_;
  const bool utf8_;
  uint64_t number_ = 0;  // wide enough never to wrap; the field grows past 6 digits
  std::string skipped_;
};

// Shows the file `name`, read in its own form, under a heading, pausing after 20 lines and then
// after every 22 (ESC at a pause stops the showing). The file is read as it is shown, so the first
// screenful of any file appears at once (once its form is known: the current file's is, from its
// choice). The key that answers the closing prompt is left in LastKey.
void ShowFileContent(const std::string& name, bool with_numbers);

}  // namespace zorva
