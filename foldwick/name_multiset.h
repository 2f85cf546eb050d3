// An ordered multiset of names, held as a count per distinct name.
//
// It behaves as a multiset with one element per arc unit (size() counts
// copies, erase() removes every copy, a walk visits names in name order), but
// an arc of multiplicity two billion costs one entry, not two billion copies.
#ifndef FOLDWICK_NAME_MULTISET_H_
#define FOLDWICK_NAME_MULTISET_H_

#include <cstdint>
#include <map>
#include <string>

class NameMultiset {
 public:
  // Distinct names in name order, each with its number of copies (>= 1).
  using Counts = std::map<std::string, int64_t>;

  // Adds `copies` copies of `name`. REQUIRES: copies >= 0.
  void insert(const std::string& name, int64_t copies = 1);
  // Removes every copy of `name`; none when there is none.
  void erase(const std::string& name);

  // The number of elements, copies counted.
  int64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int64_t count(const std::string& name) const;
  // The smallest name. REQUIRES: !empty().
  const std::string& first() const { return counts_.begin()->first; }
  const Counts& counts() const { return counts_; }

  friend bool operator==(const NameMultiset& a, const NameMultiset& b) {
    return a.size_ == b.size_ && a.counts_ == b.counts_;
  }
  friend bool operator!=(const NameMultiset& a, const NameMultiset& b) {
    return !(a == b);
  }

 private:
  Counts counts_;
  int64_t size_ = 0;
};

#endif  // FOLDWICK_NAME_MULTISET_H_
