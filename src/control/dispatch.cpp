#include "control/dispatch.h"

#include "analysis/scramble.h"
#include "control/menu.h"
#include "transform/case_operations.h"
#include "transform/html_to_text.h"
#include "transform/replace_pairs.h"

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
    {'F', ReplaceFromPairFile},   // transform/replace_pairs.cpp
    {'H', HtmlToText},            // transform/html_to_text.cpp
    {'R', ScrambleFile},          // analysis/scramble.cpp
    {'T', UnscrambleFile},        // analysis/scramble.cpp
};

}  // namespace

OperationFn FindOperation(uint8_t key) {
  for (const Operation& op : kOperations) {
    if (op.key == key) return op.run;
  }
  return nullptr;
}

}  // namespace zorva
