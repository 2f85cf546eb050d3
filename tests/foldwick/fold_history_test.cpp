/*
 * Checks FoldHistory, which records folds of one numbered name into another and tells which names
 * a name stands for. A fold gives the survivor the set that the absorbed name has at that moment,
 * so the order of folds matters: later folds into the absorbed name do not reach the survivor by
 * themselves. The tests replay folds and compare the resulting sets.
 */
#include "foldwick/fold_history.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(FoldHistoryTest, SetsAsTheyStand) {
  const struct {
    const char* label;
    std::vector<std::pair<int32_t, int32_t>> folds;  // (survivor, absorbed)
    int32_t name;
    // Ascending, whatever the order of folding: folding 0 into 1 gives {0, 1} for 1.
    std::vector<int32_t> members;
  } rows[] = {
      {"nothing folded: the name alone", {}, 0, {0}},
      {"the absorbed name brings its set", {{1, 2}, {0, 1}}, 0, {0, 1, 2}},
      {"the absorbed name keeps its set", {{1, 2}, {0, 1}}, 1, {1, 2}},
      {"a later fold into the absorbed name does not reach the survivor",
       {{0, 1}, {1, 2}},
       0,
       {0, 1}},
      {"a fold into a namesake adds nothing", {{0, 0}}, 0, {0}},
      {"survivors absorbed in turn",
       {{3, 4}, {2, 3}, {1, 2}, {0, 1}},
       0,
       {0, 1, 2, 3, 4}},
      {"one name reached at two moments: the later one counts",
       {{1, 2}, {0, 1}, {1, 3}, {4, 1}, {0, 4}},
       0,
       {0, 1, 2, 3, 4}},
      {"the set taken at the later moment",
       {{1, 2}, {0, 1}, {1, 3}, {4, 1}, {0, 4}},
       4,
       {1, 2, 3, 4}},
      {"two names folded into each other", {{0, 1}, {1, 0}}, 1, {0, 1}},
      {"the first of two names folded into each other",
       {{0, 1}, {1, 2}, {1, 0}},
       0,
       {0, 1}},
  };
  for (const auto& row : rows) {
    // A fresh history for each row; 5 covers the ids 0 to 4 that the rows use.
    FoldHistory history(5);
    for (const auto& fold : row.folds) history.fold(fold.first, fold.second);
    EXPECT_EQ(history.members(row.name), row.members) << row.label;
  }
}

// Sets are asked for between folds, as well as after them.
TEST(FoldHistoryTest, AskingDoesNotChangeLaterSets) {
  FoldHistory history(3);
  history.fold(1, 2);
  EXPECT_EQ(history.members(1), (std::vector<int32_t>{1, 2}));
  history.fold(0, 1);
  EXPECT_EQ(history.members(0), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_TRUE(history.has_folds(0));
  // Being absorbed is not enough: 2 went into 1 but took in no name itself.
  EXPECT_FALSE(history.has_folds(2));
}

}  // namespace
