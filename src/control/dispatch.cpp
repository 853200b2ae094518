#include "control/dispatch.h"

#include "analysis/foreign_chars.h"
#include "analysis/word_index.h"
#include "analysis/word_search.h"
#include "control/menu.h"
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
    {'E', FindForeignChars},      // analysis/foreign_chars.cpp
    {'I', BuildWordIndex},        // analysis/word_index.cpp
    {'P', FindWordLines},         // analysis/word_search.cpp
};

}  // namespace

OperationFn FindOperation(uint8_t key) {
  for (const Operation& op : kOperations) {
    if (op.key == key) return op.run;
  }
  return nullptr;
}

}  // namespace zorva
