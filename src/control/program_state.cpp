#include "control/program_state.h"

#include "analysis/scramble.h"
#include "console/console_state.h"
#include "control/line_operation.h"
#include "control/menu.h"
#include "control/report_name.h"
#include "control/selection.h"
#include "control/start.h"
#include "platform/files.h"
#include "transform/html_to_text.h"
#include "transform/replace_pairs.h"

namespace zorva {

void ResetProgramState() {
  ResetConsoleState();
  ResetStartState();
  ResetSelectionState();
  ResetMenuState();
  ResetReportName();
  ResetReplacePairs();
  ResetHtmlCommands();
  ResetScrambling();
}

void CleanUpWorkFiles() {
  AbandonLineOperation();
}

}  // namespace zorva
