// The report of the word search ('P') and of the foreign-character search ('E'): named once per
// menu choice, emptied then, and extended by one record for each file examined. It goes to its
// name: "" the screen, a device name its device, any other name a file.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "analysis/progress.h"
#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// Asks the report's name, upper-cased, until it names no file in use.
std::string AskReportName();

// The report of one menu choice, kept from one file of the choice to the next.
class Report {
 public:
  // Writes the record of one file from its text to the report, given the operation's settings,
  // the file's name and where to pass its counters.
  template <typename Settings>
  using RecordWriter = void (*)(TextReader& text, TextWriter& report, const Settings& settings,
                                std::string_view file_name, const Progress& progress);

  // Empties the report named `name`, once per menu choice, when the questions have been answered.
  // A report that cannot be made is told, and the files of this menu choice are then passed over.
  void Start(std::string name);

  // Adds CurrentFile's record, read in the text's form and written in the report's (a UTF-8 text's
  // record in UTF-8, a DOS text's in DOS text; a code page 437 text's record in a UTF-8 report of
  // /Globale in UTF-8). When the report is not the screen, the counter header is
  // shown and the counters below it. A current file that is the report itself (made by this very
  // choice) is passed over with a notice; once the report could not be written, every later file is.
  template <typename Settings>
  void AddRecord(std::string_view counter_header, RecordWriter<Settings> write_record, const Settings& settings) {
    AddFileRecord(counter_header, [write_record, &settings](TextReader& text, TextWriter& report,
                                                            std::string_view file_name, const Progress& progress) {
      write_record(text, report, settings, file_name, progress);
    });
  }

 private:
  using BoundRecordWriter =
      std::function<void(TextReader& text, TextWriter& report, std::string_view file_name, const Progress& progress)>;
  void AddFileRecord(std::string_view counter_header, const BoundRecordWriter& write_record);
  // Opens the report; a failure is told and makes the report unusable for this menu choice.
  bool OpenOrTell(TextWriter& report, bool append);
  void CloseOrTell(TextWriter& report);

  std::string name_;
  bool usable_ = false;  // false until made, and once it could not be made or written
  // The form of the report: a text's own, or for all the texts of a /Globale choice, UTF-8 when any
  // is UTF-8 and lines of line feeds when all have them, so that one file never mixes two forms.
  TextForm form_;
};

}  // namespace zorva
