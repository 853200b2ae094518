// The report of the word search ('P') and of the foreign-character search ('E'): named once per
// menu choice, emptied then, and extended by one record for each file examined. It goes to
// ReportName: "" the screen, a device name its device, any other name a file.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text_reader.h"
#include "platform/text_writer.h"

namespace zorva {

// Asks ReportName until it names no file in use, shows the wait notice and empties the report.
// False (the user told) when the report cannot be made; the files of this menu choice are then
// passed over.
bool PrepareReport();

// Writes a record: from the current file (a text stream) to the report, for the file's name;
// shows its counters when asked. Returns how many findings it listed.
using RecordWriter = int64_t (*)(TextReader& text, std::string_view file_name, TextWriter& report,
                                 bool show_counters);

// Adds the current file's record to the report. When the report is not the screen, the counter
// header is shown and the writer shows its counters below it. A current file that is the report
// itself (made by this very run) is passed over with a notice.
void AddReportRecord(std::string_view counter_header, RecordWriter write_record);

void ResetReportState();

}  // namespace zorva
