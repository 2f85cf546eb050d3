/*
 * Checks IdSet, a set of ids below a fixed bound that can give its smallest member. The main test
 * runs the same random insertions and erasures on a std::set and compares the two after each one;
 * the fixed seed makes a failing round repeatable.
 */
#include "foldwick/id_set.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Against std::set, over a bound that needs four levels of words.
TEST(IdSetTest, AgreesWithAnOrderedSet) {
  // Both kinds of id drawn below stay under this bound: the scattered ones reach at most 199 *
  // 1500 = 298500.
  const int32_t bound = 300000;
  IdSet ids(bound);
  std::set<int32_t> model;
  std::mt19937 random(7);
  for (int round = 0; round < 200000; ++round) {
    // Clustered ids empty whole words again; scattered ones do not.
    const int32_t id = round % 2 ? static_cast<int32_t>(random() % bound)
                                 : static_cast<int32_t>(random() % 200) * 1500;
    if (random() % 3 == 0) {
      ids.erase(id);
      model.erase(id);
    } else {
      ids.insert(id);
      model.insert(id);
    }
    ASSERT_EQ(ids.contains(id), model.count(id) == 1) << "round " << round;
    ASSERT_EQ(ids.empty(), model.empty()) << "round " << round;
    if (!model.empty()) {
      ASSERT_EQ(ids.first(), *model.begin()) << "round " << round;
    }
  }
  // Draining in ascending order makes first() find the next member after each erasure, across
  // whatever gap follows.
  while (!model.empty()) {
    ASSERT_EQ(ids.first(), *model.begin());
    ids.erase(*model.begin());
    model.erase(model.begin());
  }
  EXPECT_TRUE(ids.empty());
}

TEST(IdSetTest, SmallestAndLargestId) {
  IdSet ids(1);
  EXPECT_TRUE(ids.empty());
  ids.insert(0);
  EXPECT_EQ(ids.first(), 0);
  // The bound is exclusive, so 4096 is the largest id this set can hold.
  IdSet wide(4097);
  wide.insert(4096);
  EXPECT_EQ(wide.first(), 4096);
  wide.erase(4096);
  EXPECT_TRUE(wide.empty());
}

}  // namespace
