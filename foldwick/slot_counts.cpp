/*
 * Keeps the entries packed at the front of an array, inline for one distinct slot and on the heap
 * beyond that. Lookups scan the array until it reaches kIndexFrom entries, then go through a hash
 * index from slot to position. Whatever moves or appends an entry must therefore update the index
 * as well. An index once built stays until clear(), even if the entries become few again.
 */
#include "foldwick/slot_counts.h"

#include <algorithm>
#include <cstring>
#include <utility>

int64_t SlotCounts::find(int32_t slot) const {
  if (index_) {
    const uint32_t* at = index_->find(static_cast<uint32_t>(slot));
    return at == nullptr ? -1 : static_cast<int64_t>(*at);
  }
  const Entry* entries = data();
  for (uint32_t i = 0; i < distinct_; ++i)
    if (entries[i].slot == slot) return i;
  return -1;
}

bool SlotCounts::add(int32_t slot, int64_t count) {
  size_ += count;
  const int64_t at = find(slot);
  if (at >= 0) {
    data()[at].count += count;
    return false;
  }
  // Capacity goes 1, 4, 16, 64. The old entries are copied before heap_ is set, because the first
  // one shares its bytes with that pointer.
  if (distinct_ == capacity_) {
    const uint32_t capacity = capacity_ * 4;
    Entry* grown = new Entry[capacity];
    std::copy(data(), data() + distinct_, grown);
    if (capacity_ > 1) delete[] heap_;
    heap_ = grown;
    capacity_ = capacity;
  }
  data()[distinct_] = {slot, count};
  ++distinct_;
  if (index_) {
    (*index_)[static_cast<uint32_t>(slot)] = distinct_ - 1;
  } else if (distinct_ >= kIndexFrom) {
    // The index is first built when the sixteenth entry arrives, so it has to take in the earlier
    // ones too.
    index_ = std::make_unique<FlatTable<uint32_t>>(distinct_);
    for (uint32_t i = 0; i < distinct_; ++i)
      (*index_)[static_cast<uint32_t>(data()[i].slot)] = i;
  }
  return true;
}

// Returns 0 when the slot is absent. Taking slot 4 from slots 4, 7, 9 moves 9 to position 0.
int64_t SlotCounts::take(int32_t slot) {
  const int64_t at = find(slot);
  if (at < 0) return 0;
  Entry* entries = data();
  const int64_t count = entries[at].count;
  size_ -= count;
  --distinct_;
  // The last entry fills the gap: the order carries no meaning.
  if (index_) index_->erase(static_cast<uint32_t>(slot));
  // distinct_ is already lowered, so it is the old last position; when that entry was the one
  // taken, nothing moves.
  if (static_cast<uint32_t>(at) != distinct_) {
    entries[at] = entries[distinct_];
    if (index_)
      (*index_)[static_cast<uint32_t>(entries[at].slot)] =
          static_cast<uint32_t>(at);
  }
  return count;
}

void SlotCounts::clear() {
  // The capacity tells which union member is live, so it is tested before it is reset.
  if (capacity_ > 1) delete[] heap_;
  capacity_ = 1;
  distinct_ = 0;
  size_ = 0;
  index_.reset();
}

void SlotCounts::swap(SlotCounts& other) noexcept {
  // The union holds an entry or a pointer; either moves as its bytes.
  unsigned char bytes[sizeof(Entry)];
  std::memcpy(bytes, &inline_, sizeof bytes);
  std::memcpy(&inline_, &other.inline_, sizeof bytes);
  std::memcpy(&other.inline_, bytes, sizeof bytes);
  std::swap(distinct_, other.distinct_);
  std::swap(capacity_, other.capacity_);
  std::swap(size_, other.size_);
  index_.swap(other.index_);
}
