#include "foldwick/fold_history.h"

#include <algorithm>

FoldHistory::FoldHistory(int32_t name_count)
    : fold_count_(name_count, 0),
      seen_(name_count, 0),
      done_(name_count, 0),
      limit_(name_count, 0) {}

void FoldHistory::fold(int32_t survivor, int32_t absorbed) {
  folds_.emplace_back(survivor, absorbed);
  ++fold_count_[survivor];
}

void FoldHistory::index_folds() {
  first_fold_.assign(fold_count_.size() + 1, 0);
  for (size_t name = 0; name < fold_count_.size(); ++name)
    first_fold_[name + 1] = first_fold_[name] + fold_count_[name];
  std::vector<uint32_t> next(first_fold_.begin(), first_fold_.end() - 1);
  by_survivor_.resize(folds_.size());
  for (size_t i = 0; i < folds_.size(); ++i)
    by_survivor_[next[folds_[i].first]++] = {folds_[i].second,
                                             static_cast<uint32_t>(i)};
  indexed_ = folds_.size();
}

std::vector<int32_t> FoldHistory::members(int32_t name) {
  if (indexed_ != folds_.size() || first_fold_.empty()) index_folds();
  if (++epoch_ == 0) {  // the marks wrapped: start them afresh
    std::fill(seen_.begin(), seen_.end(), 0);
    epoch_ = 1;
  }
  std::vector<int32_t> result;
  auto reach = [&](int32_t n) {
    if (seen_[n] == epoch_) return;
    seen_[n] = epoch_;
    done_[n] = limit_[n] = first_fold_[n];
    result.push_back(n);
  };

  // A fold into n at moment m brings in the set of the absorbed name as it
  // stood at m: only the folds into that name made before m. Each name keeps
  // the furthest moment asked of it, so every fold is followed at most once.
  std::vector<int32_t> pending;
  reach(name);
  limit_[name] = first_fold_[name + 1];
  pending.push_back(name);
  while (!pending.empty()) {
    const int32_t n = pending.back();
    pending.pop_back();
    while (done_[n] < limit_[n]) {
      const Fold fold = by_survivor_[done_[n]++];
      const int32_t absorbed = fold.absorbed;
      reach(absorbed);
      const Fold* begin = by_survivor_.data() + first_fold_[absorbed];
      const Fold* end = by_survivor_.data() + first_fold_[absorbed + 1];
      const Fold* earlier = std::lower_bound(
          begin, end, fold.sequence,
          [](const Fold& f, uint32_t s) { return f.sequence < s; });
      const uint32_t until =
          static_cast<uint32_t>(earlier - by_survivor_.data());
      if (until > limit_[absorbed]) {
        limit_[absorbed] = until;
        pending.push_back(absorbed);
      }
    }
  }
  std::sort(result.begin(), result.end());
  return result;
}
