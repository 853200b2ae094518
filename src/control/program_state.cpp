#include "control/program_state.h"

#include "analysis/char_sets.h"
#include "analysis/report.h"
#include "analysis/word_index.h"
#include "analysis/word_search.h"
#include "console/console_state.h"
#include "control/line_operation.h"
#include "control/menu.h"
#include "control/report_name.h"
#include "control/selection.h"
#include "control/start.h"
#include "platform/files.h"

namespace zorva {

void ResetProgramState() {
  ResetConsoleState();
  ResetStartState();
  ResetSelectionState();
  ResetMenuState();
  ResetReportName();
  ResetCharSetsState();
  ResetWordIndexState();
  ResetWordSearchState();
  ResetReportState();
}

void CleanUpWorkFiles() {
  AbandonLineOperation();
}

}  // namespace zorva
