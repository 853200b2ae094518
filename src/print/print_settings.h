// The settings of one print operation: page length and width, cutting, numbers, eject, lone lines
// and the sequences sent around every row; their defaults and the questions that fill them. The
// destination of the printed text is ReportName (frame/report_name.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "platform/text_writer.h"

namespace zorva {

struct PrintSettingsRecord {
  uint16_t RowsPerPage = 64;  // the number row included; 0 = continuous form
  uint16_t CharsPerLine = 80;  // 0 = lines are not cut
  bool CutKeepsSpaces = false;
  bool NumberPages = true;
  bool EjectLastSheet = true;
  uint8_t LoneLines = 1;  // 0..20
  std::string LinePrefix;  // capacity 255, entered up to 200 characters
  std::string LineSuffix;
};

// Held for the time of one print operation; every operation starts from the defaults.
extern PrintSettingsRecord PrintSettings;

// 'N', 'S', 'n' and 's': what a yes/no field accepts.
extern const CharSet YesNoKeys;

// Page numbers need a row of their own besides at least one row of text.
bool PagesNumbered();

// The rows of text on a page: RowsPerPage less the number row.
uint16_t TextRows();

// The most lone lines a page can move: the moved rows must end before the rows the next page
// holds back begin, so a page of T text rows moves at most (T - 1) div 2, and never more than 20.
uint8_t LoneLinesLimit();

// The defaults, and "PRN" as destination.
void SetPrintDefaults();

// Asks every setting, each proposing its value in force, and the destination, which is created
// or emptied at once (a device is opened and closed).
void AskPrintSettings();

// Opens ReportName for the printed text (appending to a file); false, with an errno-style code
// in `error`, when it cannot.
bool OpenPrintDestination(TextWriter& writer, bool append, int& error);

// Tells the user, in Italian, that the destination could not be opened or written.
void ReportDestinationError(int error, std::string_view outcome);

void ResetPrintSettings();

}  // namespace zorva
