// A multiset of node slots, held as a count per distinct slot, in no order.
//
// The reduction engine's neighbour multisets: most nodes have a few
// neighbours and are searched linearly; a node with many gets a hash index,
// so that renaming one neighbour of a hub costs constant time, not its degree.
#ifndef FOLDWICK_SLOT_COUNTS_H_
#define FOLDWICK_SLOT_COUNTS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class SlotCounts {
 public:
  struct Entry {
    int32_t slot;
    int64_t count;  // >= 1
  };

  // The number of elements, copies counted.
  int64_t size() const { return size_; }
  // The number of distinct slots.
  size_t distinct() const { return entries_.size(); }
  // One of the slots; the only one when size() == 1. REQUIRES: size() > 0.
  int32_t any_slot() const { return entries_.front().slot; }
  const std::vector<Entry>& entries() const { return entries_; }

  // Adds `count` copies of `slot`. Returns true when `slot` had no copy
  // before. REQUIRES: count >= 1.
  bool add(int32_t slot, int64_t count);
  // Removes every copy of `slot` and returns how many there were.
  int64_t take(int32_t slot);
  // Empties the multiset and gives its memory back.
  void clear();
  void swap(SlotCounts& other);

 private:
  static constexpr size_t kIndexFrom = 16;
  // The position of `slot` in entries_, or -1.
  int64_t find(int32_t slot) const;

  std::vector<Entry> entries_;
  // Slot to position in entries_, once there are kIndexFrom entries.
  std::unique_ptr<std::unordered_map<int32_t, size_t>> index_;
  int64_t size_ = 0;
};

#endif  // FOLDWICK_SLOT_COUNTS_H_
