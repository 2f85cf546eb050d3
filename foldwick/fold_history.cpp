#include "foldwick/fold_history.h"

#include <algorithm>

FoldHistory::FoldHistory(int32_t name_count) : names_(name_count) {}

void FoldHistory::fold(int32_t survivor, int32_t absorbed) {
  folds_.emplace_back(survivor, absorbed);
  // Counted here, placed by index_folds().
  ++names_[survivor].end;
}

void FoldHistory::index_folds() {
  uint32_t next = 0;
  for (Name& name : names_) {
    const uint32_t count = name.end - name.first_fold;
    name.first_fold = next;
    name.end = next;  // advanced below, fold by fold
    next += count;
  }
  by_survivor_.resize(folds_.size());
  for (size_t i = 0; i < folds_.size(); ++i)
    by_survivor_[names_[folds_[i].first].end++] = {folds_[i].second,
                                                   static_cast<uint32_t>(i)};
  indexed_ = folds_.size();
}

std::vector<int32_t> FoldHistory::members(int32_t name) {
  if (indexed_ != folds_.size()) index_folds();
  if (++epoch_ == 0) {  // the marks wrapped: start them afresh
    for (Name& n : names_) n.seen = 0;
    epoch_ = 1;
  }
  std::vector<int32_t> result;
  auto reach = [&](int32_t id) -> Name& {
    Name& n = names_[id];
    if (n.seen != epoch_) {
      n.seen = epoch_;
      n.done = n.limit = n.first_fold;
      result.push_back(id);
    }
    return n;
  };

  // A fold into n at moment m brings in the set of the absorbed name as it
  // stood at m: only the folds into that name made before m. Each name keeps
  // the furthest moment asked of it, so every fold is followed at most once.
  std::vector<int32_t> pending;
  reach(name).limit = names_[name].end;
  pending.push_back(name);
  while (!pending.empty()) {
    Name& n = names_[pending.back()];
    pending.pop_back();
    while (n.done < n.limit) {
      const Fold fold = by_survivor_[n.done++];
      Name& absorbed = reach(fold.absorbed);
      if (absorbed.first_fold == absorbed.end) continue;  // nothing in it
      const Fold* begin = by_survivor_.data() + absorbed.first_fold;
      const Fold* end = by_survivor_.data() + absorbed.end;
      const Fold* earlier = std::lower_bound(
          begin, end, fold.sequence,
          [](const Fold& f, uint32_t s) { return f.sequence < s; });
      const uint32_t until =
          static_cast<uint32_t>(earlier - by_survivor_.data());
      if (until > absorbed.limit) {
        absorbed.limit = until;
        pending.push_back(fold.absorbed);
      }
    }
  }
  std::sort(result.begin(), result.end());
  return result;
}
