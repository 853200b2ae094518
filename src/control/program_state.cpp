/*
 * Calls the resets and cleanups that other modules provide for their own state. RunProgram resets
 * before anything else, and removes the work files when a ProgramEnd passes through it. Running
 * out of memory ends just the operation: that path reuses the same cleanup, tells the user and
 * returns normally.
 */
#include "control/program_state.h"

#include "console/console_state.h"
#include "console/markup.h"
#include "frame/current_form.h"
#include "frame/line_operation.h"
#include "control/menu.h"
#include "control/menu_table.h"
#include "frame/report_name.h"
#include "control/selection.h"
#include "control/start.h"
#include "frame/run_state.h"
#include "frame/selected_files.h"
#include "platform/dos_text.h"
#include "platform/machine.h"
#include "print/page_formatter.h"
#include "print/print_menu.h"
#include "transform/char_conversion.h"
#include "transform/line_contraction.h"
#include "transform/line_width.h"
#include "transform/squeeze_tabs_repeats.h"
#include "transform/html_to_text.h"
#include "transform/replace_pairs.h"

namespace zorva {

void ResetProgramState() {
  ResetConsoleState();
  ResetRunState();
  ResetSelectedFiles();
  ResetCurrentForm();
  ResetSelectionState();
  ResetMenuState();
  ResetReportName();
  ResetOperationSettings();
  FreePairs(PairList);
  ResetHtmlCommands();
}

void CleanUpWorkFiles() {
  // Does nothing when no line operation is open, so it needs no check here.
  AbandonLineOperation();
  AbandonPrintOperation();
}

void EndOperationOutOfMemory() {
  // Work files and pairs go first: the message below builds strings, which need memory themselves.
  CleanUpWorkFiles();
  FreePairs(PairList);
  WriteLineEnd();
  const std::string problem = "!!! ERRORE !!! Memoria esaurita: l'operazione non è stata completata."_dos;
  const std::string outcome = "Il file resta com'era."_dos;
  LogError(problem + " " + outcome);
  SetTextColour(12);
  WritePlain(problem);
  SetTextColour(15);
  WritePlain(" " + outcome);
  WriteLineEnd();
}

}  // namespace zorva
