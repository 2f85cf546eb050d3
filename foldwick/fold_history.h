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
  bool has_folds(int32_t name) const {
    return names_[name].end != names_[name].first_fold;
  }

  // The set of `name` as it stands now, in increasing order: `name` itself
  // and every name folded into it.
  std::vector<int32_t> members(int32_t name);

 private:
  struct Fold {
    int32_t absorbed;
    uint32_t sequence;  // the position of the fold in folds_
  };
  // What members() keeps of a name, in one place because it reaches names
  // in no order: the name's folds, and how far one call has followed them.
  struct Name {
    uint32_t first_fold = 0;  // its folds are by_survivor_[first_fold, end)
    uint32_t end = 0;
    uint32_t seen = 0;   // the call that reached it last
    uint32_t done = 0;   // its folds before this one are followed
    uint32_t limit = 0;  // its folds before this one are to be followed
  };
  void index_folds();

  std::vector<Name> names_;
  std::vector<std::pair<int32_t, int32_t>> folds_;  // (survivor, absorbed)
  // folds_ grouped by survivor, each group in the order of the folds; built
  // when a set is asked for after new folds.
  std::vector<Fold> by_survivor_;
  size_t indexed_ = 0;  // folds_.size() when by_survivor_ was built
  uint32_t epoch_ = 0;
};

#endif  // FOLDWICK_FOLD_HISTORY_H_
