// The aggregation sets of one reduction, kept as the list of its folds.
//
// A fold gives the survivor's set the absorbed name and the absorbed name's
// set as it stands at that moment. Copying sets at every fold costs the
// square of a chain's length when survivors are absorbed in their turn, so
// the history records each fold in constant time and builds a set only when
// it is asked for, in time proportional to the folds that reach the set.
#ifndef FOLDWICK_FOLD_HISTORY_H_
#define FOLDWICK_FOLD_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <vector>

class FoldHistory {
 public:
  // Names are the ids 0 .. name_count-1; every set starts as the name alone.
  explicit FoldHistory(int32_t name_count);

  // The set of `survivor` gains `absorbed` and every name of the set of
  // `absorbed` as it stands now; later folds into `absorbed` do not reach
  // `survivor`. The set of `absorbed` stays as it is.
  void fold(int32_t survivor, int32_t absorbed);

  // True when `name` has been the survivor of a fold.
  bool has_folds(int32_t name) const { return fold_count_[name] != 0; }

  // The set of `name` as it stands now, in increasing order: `name` itself
  // and every name folded into it.
  std::vector<int32_t> members(int32_t name);

 private:
  struct Fold {
    int32_t absorbed;
    uint32_t sequence;  // the position of the fold in folds_
  };
  void index_folds();

  std::vector<int32_t> fold_count_;                 // by survivor
  std::vector<std::pair<int32_t, int32_t>> folds_;  // (survivor, absorbed)

  // folds_ grouped by survivor, each group in the order of the folds; built
  // when a set is asked for after new folds.
  std::vector<uint32_t> first_fold_;  // by name, one more at the end
  std::vector<Fold> by_survivor_;
  size_t indexed_ = 0;  // folds_.size() when by_survivor_ was built

  // Scratch of members(): which names one call has reached, and how far the
  // folds into each have been followed and are to be followed.
  std::vector<uint32_t> seen_;
  std::vector<uint32_t> done_;
  std::vector<uint32_t> limit_;
  uint32_t epoch_ = 0;
};

#endif  // FOLDWICK_FOLD_HISTORY_H_
