#include "foldwick/slot_counts.h"

#include <utility>

int64_t SlotCounts::find(int32_t slot) const {
  if (index_) {
    auto found = index_->find(slot);
    return found == index_->end() ? -1 : static_cast<int64_t>(found->second);
  }
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].slot == slot) return static_cast<int64_t>(i);
  return -1;
}

bool SlotCounts::add(int32_t slot, int64_t count) {
  size_ += count;
  const int64_t at = find(slot);
  if (at >= 0) {
    entries_[at].count += count;
    return false;
  }
  entries_.push_back({slot, count});
  if (index_) {
    index_->emplace(slot, entries_.size() - 1);
  } else if (entries_.size() >= kIndexFrom) {
    index_ = std::make_unique<std::unordered_map<int32_t, size_t>>();
    index_->reserve(entries_.size() * 2);
    for (size_t i = 0; i < entries_.size(); ++i)
      index_->emplace(entries_[i].slot, i);
  }
  return true;
}

int64_t SlotCounts::take(int32_t slot) {
  const int64_t at = find(slot);
  if (at < 0) return 0;
  const int64_t count = entries_[at].count;
  size_ -= count;
  // The last entry fills the gap: the order carries no meaning.
  if (index_) index_->erase(slot);
  if (static_cast<size_t>(at) + 1 != entries_.size()) {
    entries_[at] = entries_.back();
    if (index_) (*index_)[entries_[at].slot] = static_cast<size_t>(at);
  }
  entries_.pop_back();
  return count;
}

void SlotCounts::clear() {
  std::vector<Entry>().swap(entries_);
  index_.reset();
  size_ = 0;
}

void SlotCounts::swap(SlotCounts& other) {
  entries_.swap(other.entries_);
  index_.swap(other.index_);
  std::swap(size_, other.size_);
}
