#include "analysis/progress.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zorva {
namespace {

// A count that jumps passes its counts on exactly when it goes past a step that Update passes on
// (the first, then one every 65,536), with the counts it has reached.
TEST(Progress, AdvancePassesOnWhenItGoesPastAStepUpdateWouldPassOn) {
  struct Case {
    int64_t before, first;
    bool passed;
  } cases[] = {
      {0, 1, true},          {0, 40, true},          {1, 40, false},         {0, 0, false},
      {65535, 65536, false}, {65536, 65537, true},   {65530, 65600, true},   {65537, 65600, false},
      {131072, 131073, true}, {100, 300000, true},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int64_t, int64_t>> passed;
    const Progress progress([&passed](int64_t first, int64_t second) { passed.emplace_back(first, second); });
    progress.Advance(c.before, c.first, 7);
    const std::vector<std::pair<int64_t, int64_t>> expected =
        c.passed ? std::vector<std::pair<int64_t, int64_t>>{{c.first, 7}} : std::vector<std::pair<int64_t, int64_t>>{};
    EXPECT_EQ(passed, expected) << c.before << " -> " << c.first;
  }
}

}  // namespace
}  // namespace zorva
