// The settings of one print operation: page length and width, cutting, numbers, eject, lone lines,
// the sequences sent around every row and the destination; their defaults and the questions that
// fill them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "platform/text_writer.h"

namespace zorva {

// The defaults are those of every print operation's start.
struct PrintSettingsRecord {
  uint16_t RowsPerPage = 64;  // the number row included; 0 = continuous form
  uint16_t CharsPerLine = 80;  // 0 = lines are not cut
  bool CutKeepsSpaces = false;
  bool NumberPages = true;
  bool EjectLastSheet = true;
  uint8_t LoneLines = 1;  // 0..20
  std::string LinePrefix;  // capacity 255, entered up to 200 characters
  std::string LineSuffix;
  // Where the printed text goes, named as a report's destination is (frame/report_name.h): "" the
  // screen, a device name its device, anything else a file. Stored in capitals.
  std::string ReportName = "PRN";
};

// 'N', 'S', 'n' and 's': what a yes/no field accepts.
extern const CharSet YesNoKeys;

// Page numbers need a row of their own besides at least one row of text.
bool PagesNumbered(const PrintSettingsRecord& settings);

// The rows of text on a page: RowsPerPage less the number row.
uint16_t TextRows(const PrintSettingsRecord& settings);

// The most lone lines a page can move: the moved rows must end before the rows the next page
// holds back begin, so a page of T text rows moves at most (T - 1) div 2, and never more than 20.
uint8_t LoneLinesLimit(const PrintSettingsRecord& settings);

// The lone lines a page moves: LoneLines as far as the page allows.
uint8_t MovedLoneLines(const PrintSettingsRecord& settings);

// Asks every setting, each proposing its value in `last`, and the destination, which is created
// or emptied at once (a device is opened and closed).
PrintSettingsRecord AskPrintSettings(const PrintSettingsRecord& last);

// Tells the user, in Italian, that the destination `name` could not be opened or written.
void ReportDestinationError(std::string_view name, int error, std::string_view outcome);

}  // namespace zorva
