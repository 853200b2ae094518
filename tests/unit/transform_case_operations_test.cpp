// Menu keys '1'-'5' over texts in memory, and each once from the menu on a file.
#include "transform/case_operations.h"

#include <gtest/gtest.h>

#include <string>

#include "filter_run.h"
#include "frame/line_operation.h"
#include "transform_run.h"

namespace zorva {
namespace {

using testing::Filtered;
using testing::TempDir;

TextFilter FilterOf(const std::string& key) {
  switch (key[0]) {
    case '1': return LowerCase;
    case '2': return UpperCase;
    case '3': return CapitalizeLineStarts;
    case '4': return DeleteEmptyLines;
    default: return CapitalizeSentences;
  }
}

TEST(CaseOperations, ChangeTheTextByTheirRules) {
  const std::string filler(219, ' ');
  struct Case {
    const char* key;
    std::string before, after;
  } cases[] = {
      {"1", "PERCH\x90 Ciao\r\n", "perch\x90 ciao\r\n"},
      {"2", "perch\x82 ciao", "PERCH\x82 CIAO\r\n"},
      {"2", "123,.;\r\n", "123,.;\r\n"},
      {"3", "   1) elenco\r\n\x8A vero\r\nEcco\r\n", "   1) Elenco\r\n\x8A Vero\r\nEcco\r\n"},
      {"3", filler + "1x\r\n", filler + "1x\r\n"},
      {"4", "a\r\n\r\n\r\nb\r\n   \r\n", "a\r\nb\r\n   \r\n"},
      {"4", "\r\n\r\n", ""},
      {"5", "fine. inizio! altro? ecco\r\n", "Fine. Inizio! Altro? Ecco\r\n"},
      {"5", "circa 3.5 metri\r\n", "Circa 3.5 Metri\r\n"},
      {"5", "fine.\r\nnuova\r\n", "Fine.\r\nNuova\r\n"},
      {"5", "fine\r\nnuova\r\n", "Fine\r\nnuova\r\n"},
      {"5", "a\r\n\r\nb\r\n", "A\r\n\r\nB\r\n"},
      {"5", "Fine. \x8A vero\r\n", "Fine. \x8A Vero\r\n"},
      {"5", "A" + std::string(218, 'x') + ".y\r\n", "A" + std::string(218, 'x') + ".Y\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Filtered(c.before, FilterOf(c.key)), c.after) << c.key << ": " << c.before;
}

TEST(CaseOperations, RunFromTheMenuOnTheFile) {
  TempDir dir;
  const std::string text = "uNa riga. due\r\n\r\nTre\r\n";
  for (const char* key : {"1", "2", "3", "4", "5"}) {
    EXPECT_EQ(testing::AfterKeys(text, key), Filtered(text, FilterOf(key))) << key;
  }
}

}  // namespace
}  // namespace zorva
