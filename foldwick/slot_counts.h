// A multiset of node slots, held as a count per distinct slot, in no order.
//
// The reduction engine's neighbour multisets. Most hold one slot, which is
// kept inline, so that building and changing them allocates nothing; a few
// hold many, and those get a hash index, so that renaming one neighbour of a
// hub costs constant time, not its degree.
#ifndef FOLDWICK_SLOT_COUNTS_H_
#define FOLDWICK_SLOT_COUNTS_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foldwick/flat_table.h"

class SlotCounts {
 public:
  struct Entry {
    int32_t slot;
    int64_t count;  // >= 1
  };
  struct Entries {
    const Entry* first;
    const Entry* last;
    const Entry* begin() const { return first; }
    const Entry* end() const { return last; }
  };

  SlotCounts() = default;
  SlotCounts(SlotCounts&& other) noexcept { swap(other); }
  SlotCounts& operator=(SlotCounts&& other) noexcept {
    SlotCounts moved(std::move(other));
    swap(moved);
    return *this;
  }
  ~SlotCounts() { clear(); }

  // The number of elements, copies counted.
  int64_t size() const { return size_; }
  // The number of distinct slots.
  size_t distinct() const { return distinct_; }
  // One of the slots; the only one when size() == 1. REQUIRES: size() > 0.
  int32_t any_slot() const { return data()[0].slot; }
  // REQUIRES: the multiset does not change while the range is walked.
  Entries entries() const { return {data(), data() + distinct_}; }

  // Adds `count` copies of `slot`. Returns true when `slot` had no copy
  // before. REQUIRES: count >= 1.
  bool add(int32_t slot, int64_t count);
  // Removes every copy of `slot` and returns how many there were.
  int64_t take(int32_t slot);
  // Empties the multiset and gives its memory back.
  void clear();
  void swap(SlotCounts& other) noexcept;

 private:
  static constexpr uint32_t kIndexFrom = 16;
  const Entry* data() const { return capacity_ <= 1 ? &inline_ : heap_; }
  Entry* data() { return capacity_ <= 1 ? &inline_ : heap_; }
  // The position of `slot`, or -1.
  int64_t find(int32_t slot) const;

  union {
    Entry inline_;  // while capacity_ is 1
    Entry* heap_;
  };
  uint32_t distinct_ = 0;
  uint32_t capacity_ = 1;
  int64_t size_ = 0;
  // Slot to position, once there are kIndexFrom entries.
  std::unique_ptr<FlatTable<uint32_t>> index_;
};

#endif  // FOLDWICK_SLOT_COUNTS_H_
