#include "control/dispatch.h"

#include "control/menu.h"
#include "control/restore.h"
#include "print/viewer.h"
#include "print/print_menu.h"
#include "transform/case_operations.h"

namespace zorva {
namespace {

struct Operation {
  uint8_t key;
  OperationFn run;
};

// Menu key -> operation (and the file that holds it).
constexpr Operation kOperations[] = {
    {'0', ShowInfo},              // control/menu.cpp
    {'1', LowerCaseFile},         // transform/case_operations.cpp
    {'2', UpperCaseFile},         // transform/case_operations.cpp
    {'3', CapitalizeLineStarts},  // transform/case_operations.cpp
    {'4', DeleteEmptyLines},      // transform/case_operations.cpp
    {'5', CapitalizeSentences},   // transform/case_operations.cpp
    {'A', RestoreFromBackup},     // control/restore.cpp
    {'M', [] { ShowFileContent(true); }},   // print/viewer.cpp, with line numbers
    {'V', [] { ShowFileContent(false); }},  // print/viewer.cpp
    {'S', PrintOperation},        // print/print_menu.cpp
};

}  // namespace

OperationFn FindOperation(uint8_t key) {
  for (const Operation& op : kOperations) {
    if (op.key == key) return op.run;
  }
  return nullptr;
}

}  // namespace zorva
