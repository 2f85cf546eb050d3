// A hash table from 64-bit keys to small values, stored in one array.
//
// The engine looks up a group or a name for nearly every node it touches, in
// no order; a node-based table costs a cache miss per node and per key
// besides the one for the slot. Linear probing, deletion by shifting back,
// no tombstones.
#ifndef FOLDWICK_FLAT_TABLE_H_
#define FOLDWICK_FLAT_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename Value>
class FlatTable {
 public:
  // Keys must differ from kEmpty.
  static constexpr uint64_t kEmpty = ~uint64_t{0};

  explicit FlatTable(size_t expected = 0) { rehash(expected * 2 + 16); }

  // The value of `key`, or null.
  Value* find(uint64_t key) {
    return const_cast<Value*>(static_cast<const FlatTable*>(this)->find(key));
  }
  const Value* find(uint64_t key) const {
    for (size_t at = home(key);; at = (at + 1) & mask_) {
      if (slots_[at].key == key) return &slots_[at].value;
      if (slots_[at].key == kEmpty) return nullptr;
    }
  }

  // The value of `key`, made from `Value()` when there was none.
  Value& operator[](uint64_t key) {
    if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
    size_t at = home(key);
    for (; slots_[at].key != kEmpty; at = (at + 1) & mask_)
      if (slots_[at].key == key) return slots_[at].value;
    ++size_;
    slots_[at].key = key;
    slots_[at].value = Value();
    return slots_[at].value;
  }

  void erase(uint64_t key) {
    size_t at = home(key);
    for (; slots_[at].key != key; at = (at + 1) & mask_)
      if (slots_[at].key == kEmpty) return;
    // Move back every later entry of the run that may sit in the hole.
    for (size_t next = (at + 1) & mask_; slots_[next].key != kEmpty;
         next = (next + 1) & mask_) {
      const size_t wanted = home(slots_[next].key);
      if (((next - wanted) & mask_) >= ((next - at) & mask_)) {
        slots_[at] = std::move(slots_[next]);
        at = next;
      }
    }
    slots_[at].key = kEmpty;
    slots_[at].value = Value();
    --size_;
  }

  size_t size() const { return size_; }

 private:
  struct Slot {
    uint64_t key = kEmpty;
    Value value{};
  };

  size_t home(uint64_t key) const {
    // Fibonacci hashing spreads keys that differ only in low or high bits.
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  void rehash(size_t wanted) {
    size_t capacity = 16;
    int bits = 4;
    while (capacity < wanted) {
      capacity *= 2;
      ++bits;
    }
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    mask_ = capacity - 1;
    shift_ = 64 - bits;
    size_ = 0;
    for (Slot& slot : old)
      if (slot.key != kEmpty) (*this)[slot.key] = std::move(slot.value);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  int shift_ = 60;
  size_t size_ = 0;
};

#endif  // FOLDWICK_FLAT_TABLE_H_
