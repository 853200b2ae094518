#include "control/program_state.h"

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
}

void CleanUpWorkFiles() {
  AbandonLineOperation();
}

}  // namespace zorva
