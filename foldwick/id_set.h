// An ordered set of small non-negative integers with a fast smallest element.
//
// A tree of 64-bit words: a bit of a lower level says that the word below it
// holds an element. Insert, erase and first() cost one word per level, so a
// million ids take four levels.
#ifndef FOLDWICK_ID_SET_H_
#define FOLDWICK_ID_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

class IdSet {
 public:
  // An empty set for the ids 0 .. bound-1.
  explicit IdSet(int32_t bound);

  // REQUIRES: 0 <= id < bound, for all three.
  void insert(int32_t id);
  void erase(int32_t id);
  bool contains(int32_t id) const;

  bool empty() const { return (levels_.back()[0]) == 0; }
  // The smallest id. REQUIRES: !empty().
  int32_t first() const;

 private:
  // levels_[0] holds one bit per id; the last level is one word.
  std::vector<std::vector<uint64_t>> levels_;
};

#endif  // FOLDWICK_ID_SET_H_
