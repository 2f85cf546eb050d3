#include "matwick/matrix_file.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstring>
#include <string>

namespace {

constexpr size_t kBlock = size_t{1} << 20;

// "0 " repeated to fill one block. A dense file of a large net is nearly all
// zeros, so runs of them are copied a block at a time instead of formatted
// one by one.
const std::string& zero_block() {
  static const std::string block = [] {
    std::string text(kBlock, ' ');
    for (size_t i = 0; i < kBlock; i += 2) text[i] = '0';
    return text;
  }();
  return block;
}

// Collects the text in a block of its own and hands the stream whole blocks,
// so a file of many gigabytes costs a write per megabyte.
class BlockWriter {
 public:
  explicit BlockWriter(std::ostream& out) : out_(out), buffer_(kBlock, '\0') {}
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void put(char c) {
    if (used_ == kBlock) flush();
    buffer_[used_++] = c;
  }

  void put_number(int32_t number) {
    constexpr size_t kLongest = 11;  // "-2147483648"
    if (kBlock - used_ < kLongest) flush();
    char* const start = buffer_.data() + used_;
    used_ += std::to_chars(start, start + kLongest, number).ptr - start;
  }

  // Writes "0 " `count` times.
  void put_zeros(int64_t count) {
    const std::string& zeros = zero_block();
    while (count > 0) {
      if (used_ == 0 && count >= static_cast<int64_t>(kBlock / 2)) {
        out_.write(zeros.data(), kBlock);
        count -= kBlock / 2;
        continue;
      }
      // Whole "0 " pairs only, so a run never ends in half a pair.
      const size_t pairs = std::min<size_t>(count, (kBlock - used_) / 2);
      if (pairs == 0) {
        flush();
        continue;
      }
      std::memcpy(buffer_.data() + used_, zeros.data(), 2 * pairs);
      used_ += 2 * pairs;
      count -= pairs;
    }
  }

  void flush() {
    out_.write(buffer_.data(), used_);
    used_ = 0;
  }

 private:
  std::ostream& out_;
  std::string buffer_;
  size_t used_ = 0;
};

}  // namespace

void write_matrix_file(std::ostream& out, int32_t rows, int32_t columns,
                       const std::vector<MatrixCell>& cells) {
  assert(rows >= 0 && columns >= 1);
  BlockWriter writer(out);
  writer.put_number(columns);
  writer.put(' ');
  writer.put_number(rows);
  writer.put('\n');

  auto cell = cells.begin();
  for (int32_t row = 0; row < rows; ++row) {
    int32_t next_column = 0;
    for (; cell != cells.end() && cell->row == row; ++cell) {
      assert(cell->column >= next_column && cell->column < columns);
      writer.put_zeros(cell->column - next_column);
      writer.put_number(cell->value);
      next_column = cell->column + 1;
      writer.put(next_column == columns ? '\n' : ' ');
    }
    if (next_column < columns) {
      writer.put_zeros(columns - next_column - 1);
      writer.put('0');
      writer.put('\n');
    }
  }
  assert(cell == cells.end());
}
