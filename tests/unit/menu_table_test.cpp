// The menu's one table: every key that chooses an operation reaches a function, every row lies
// on the screen, and no key stands twice.
#include "control/menu_table.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/key_names.h"

namespace zorva {
namespace {

TEST(MenuTable, EveryOperationKeyReachesAFunction) {
  std::set<uint8_t> keys;
  for (const MenuEntry& entry : MenuTable()) {
    const bool heading = entry.key == 0;
    const bool escape = entry.key == kEscape;
    EXPECT_EQ(entry.run != nullptr, !heading && !escape) << entry.label;
    if (heading || escape) {
      EXPECT_EQ(entry.ask, nullptr) << entry.label;
    }
    if (!heading) {
      EXPECT_TRUE(keys.insert(entry.key).second) << "twice: " << entry.key;
      EXPECT_EQ(FindMenuEntry(entry.key), &entry);
    }
    EXPECT_GE(entry.column, 1);
    EXPECT_LE(entry.column + entry.label.size(), 81u) << entry.label;
    EXPECT_GE(entry.row, 1);
    EXPECT_LE(entry.row, 25);
  }
  EXPECT_EQ(keys.size(), 25u);  // 14 in MODIFICA, 5 in ANALISI, 5 in VISITA, and ESC
}

TEST(MenuTable, AKeyOfNoRowChoosesNothing) {
  for (uint8_t key : {uint8_t{0}, uint8_t{'B'}, uint8_t{'6'}, uint8_t{13}}) EXPECT_EQ(FindMenuEntry(key), nullptr) << key;
}

}  // namespace
}  // namespace zorva
