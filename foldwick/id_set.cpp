/*
 * Each bit above the bottom level is set exactly when its word one level down is non-zero. Changes
 * climb only while a word switches between empty and non-empty; the search for the smallest id
 * descends from the top.
 */
#include "foldwick/id_set.h"

IdSet::IdSet(int32_t bound) {
  // A bound below 1 still gets one word, because empty() reads levels_.back()[0].
  size_t words = (static_cast<size_t>(bound < 1 ? 1 : bound) + 63) / 64;
  levels_.emplace_back(words, 0);
  while (words > 1) {
    words = (words + 63) / 64;
    levels_.emplace_back(words, 0);
  }
}

void IdSet::insert(int32_t id) {
  size_t index = static_cast<size_t>(id);
  for (auto& level : levels_) {
    uint64_t& word = level[index / 64];
    const bool was_empty = word == 0;
    word |= uint64_t{1} << (index % 64);
    if (!was_empty) return;  // the levels above know this word already
    index /= 64;
  }
}

void IdSet::erase(int32_t id) {
  size_t index = static_cast<size_t>(id);
  for (auto& level : levels_) {
    uint64_t& word = level[index / 64];
    word &= ~(uint64_t{1} << (index % 64));
    if (word != 0) return;  // the word still holds elements
    index /= 64;
  }
}

bool IdSet::contains(int32_t id) const {
  const size_t index = static_cast<size_t>(id);
  return (levels_[0][index / 64] >> (index % 64)) & 1;
}

int32_t IdSet::first() const {
  size_t index = 0;
  // With 70 as the smallest id, the top gives bit 1 and word 1 below gives bit 6: 1 * 64 + 6.
  // __builtin_ctzll is undefined for a zero word.
  for (size_t level = levels_.size(); level-- > 0;)
    index = index * 64 + __builtin_ctzll(levels_[level][index]);
  return static_cast<int32_t>(index);
}
