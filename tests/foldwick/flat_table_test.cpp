#include "foldwick/flat_table.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace {

// Against std::unordered_map. Few distinct keys and many erasures keep long
// runs of neighbouring slots, so that erasing has entries to move back,
// also across the end of the array.
TEST(FlatTableTest, AgreesWithAnUnorderedMap) {
  FlatTable<int> table;
  std::unordered_map<uint64_t, int> model;
  std::mt19937_64 random(5);
  for (int round = 0; round < 100000; ++round) {
    const uint64_t key = random() % 300 * 0x100000001ull;
    switch (random() % 3) {
      case 0:
        table.erase(key);
        model.erase(key);
        break;
      default:
        table[key] = round;
        model[key] = round;
        break;
    }
    ASSERT_EQ(table.size(), model.size()) << "round " << round;
    for (uint64_t probe = round % 7; probe < 300; probe += 7) {
      const uint64_t probe_key = probe * 0x100000001ull;
      const int* found = table.find(probe_key);
      auto expected = model.find(probe_key);
      ASSERT_EQ(found != nullptr, expected != model.end())
          << "round " << round << ", key " << probe_key;
      if (found != nullptr) {
        ASSERT_EQ(*found, expected->second);
      }
    }
  }
}

}  // namespace
