/*
 * Keeps size_ equal to the sum of the counts.
 */
#include "foldwick/name_multiset.h"

void NameMultiset::insert(const std::string& name, int64_t copies) {
  // A stored zero count would still show up in first() and counts().
  if (copies <= 0) return;
  counts_[name] += copies;
  size_ += copies;
}

void NameMultiset::erase(const std::string& name) {
  auto found = counts_.find(name);
  if (found == counts_.end()) return;
  size_ -= found->second;
  counts_.erase(found);
}

int64_t NameMultiset::count(const std::string& name) const {
  auto found = counts_.find(name);
  return found == counts_.end() ? 0 : found->second;
}
