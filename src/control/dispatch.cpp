/*
 * Finds the function that carries out a menu key by walking a constant table from the top. The
 * table holds functions without parameters, so an operation that needs an argument is wrapped in a
 * small lambda that fixes it: 'U' and 'Y' both reach SqueezeRuns, each with its own character.
 * Nothing here keeps state, so lookups can come in whatever order.
 */
#include "control/dispatch.h"

#include "analysis/foreign_chars.h"
#include "analysis/scramble.h"
#include "analysis/word_index.h"
#include "analysis/word_search.h"
#include "control/menu.h"
#include "print/restore.h"
#include "print/print_menu.h"
#include "print/viewer.h"
#include "transform/case_operations.h"
#include "transform/char_conversion.h"
#include "transform/html_to_text.h"
#include "transform/line_contraction.h"
#include "transform/line_width.h"
#include "transform/replace_pairs.h"
#include "transform/squeeze_tabs_repeats.h"

namespace zorva {
namespace {

// `run` is a plain function pointer, so a lambda placed in the table must capture nothing.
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
    {'9', ExpandTabs},            // transform/squeeze_tabs_repeats.cpp
    {'A', RestoreFromBackup},     // control/restore.cpp
    {'C', ConvertCharacters},     // transform/char_conversion.cpp
    {'D', RemoveRepeatedLines},   // transform/squeeze_tabs_repeats.cpp
    {'E', FindForeignChars},      // analysis/foreign_chars.cpp
    {'F', ReplaceFromPairFile},   // transform/replace_pairs.cpp
    {'H', HtmlToText},            // transform/html_to_text.cpp
    {'I', BuildWordIndex},        // analysis/word_index.cpp
    {'M', [] { ShowFileContent(true); }},   // print/viewer.cpp, with line numbers
    {'O', ContractLines},         // transform/line_contraction.cpp
    {'P', FindWordLines},         // analysis/word_search.cpp
    {'R', ScrambleFile},          // analysis/scramble.cpp
    {'S', PrintOperation},        // print/print_menu.cpp
    {'T', UnscrambleFile},        // analysis/scramble.cpp
    {'U', [] { SqueezeRuns('\r'); }},  // transform/squeeze_tabs_repeats.cpp
    {'V', [] { ShowFileContent(false); }},  // print/viewer.cpp
    {'Y', [] { SqueezeRuns(' '); }},   // transform/squeeze_tabs_repeats.cpp
    {'Z', WrapLines},             // transform/line_width.cpp
};

}  // namespace

// Bytes are compared exactly: 'M' finds its row and 'm' finds none, so the key must arrive
// upper-cased.
OperationFn FindOperation(uint8_t key) {
  for (const Operation& op : kOperations) {
    // The keys in the table are distinct; with a duplicate, the later row would never be reached.
    if (op.key == key) return op.run;
  }
  // A key without a row, such as '6', ends here, so the result must be tested before it is called.
  return nullptr;
}

}  // namespace zorva
