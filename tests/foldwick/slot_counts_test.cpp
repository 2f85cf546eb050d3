/*
 * Drives SlotCounts through random and fixed calls and checks the answers against known counts.
 * The random test repeats each add and take on a std::map and compares contents, distinct slots
 * and total after every round; the fixed seed lets a failure be repeated.
 */
#include "foldwick/slot_counts.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Summing into a sorted map makes the comparison independent of the order of entries().
std::map<int32_t, int64_t> contents(const SlotCounts& counts) {
  std::map<int32_t, int64_t> result;
  for (const auto& entry : counts.entries()) result[entry.slot] += entry.count;
  return result;
}

// Against a map of counts, growing past the size at which the multiset
// indexes its entries and shrinking again.
TEST(SlotCountsTest, AgreesWithAMapOfCounts) {
  SlotCounts counts;
  std::map<int32_t, int64_t> model;
  int64_t size = 0;
  std::mt19937 random(11);
  for (int round = 0; round < 20000; ++round) {
    const int32_t range = round % 4000 < 2000 ? 60 : 8;
    const int32_t slot = static_cast<int32_t>(random() % range);
    if (random() % 2) {
      const int64_t copies = 1 + random() % 3;
      ASSERT_EQ(counts.add(slot, copies), model.count(slot) == 0);
      model[slot] += copies;
      size += copies;
    } else {
      auto found = model.find(slot);
      const int64_t expected = found == model.end() ? 0 : found->second;
      // A take removes all copies of the slot and returns their number, 0 when there were none.
      ASSERT_EQ(counts.take(slot), expected) << "round " << round;
      if (found != model.end()) model.erase(found);
      size -= expected;
    }
    ASSERT_EQ(contents(counts), model) << "round " << round;
    ASSERT_EQ(counts.distinct(), model.size());
    ASSERT_EQ(counts.size(), size);
  }
}

TEST(SlotCountsTest, SwapAndClearCarryTheIndex) {
  SlotCounts big, small;
  for (int32_t slot = 0; slot < 40; ++slot) big.add(slot, 2);
  small.add(7, 1);
  big.swap(small);
  EXPECT_EQ(big.take(7), 1);
  EXPECT_EQ(small.take(39), 2);
  // Forty slots of two copies make 80, and taking slot 39 removed 2.
  EXPECT_EQ(small.size(), 78);
  small.clear();
  EXPECT_EQ(small.size(), 0);
  EXPECT_TRUE(small.add(3, 1));
  EXPECT_EQ(small.any_slot(), 3);
}

}  // namespace
