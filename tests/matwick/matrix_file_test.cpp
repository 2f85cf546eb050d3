/*
 * Writes matrices to a string stream and compares the text with what the file should hold: a line
 * with the number of columns and then of rows, and after it one line for each row, zeros included.
 * Small matrices are compared with literal text, and one of several megabytes with text built cell
 * by cell.
 */
#include "matwick/matrix_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string written(int32_t rows, int32_t columns,
                    const std::vector<MatrixCell>& cells) {
  std::ostringstream out;
  write_matrix_file(out, rows, columns, cells);
  return out.str();
}

struct LayoutRow {
  const char* name;
  int32_t rows;
  int32_t columns;
  std::vector<MatrixCell> cells;
  const char* text;
};

// Cells are listed by row, then by column, and a place without a cell is expected as 0.
const LayoutRow kRows[] = {
    {"one zero cell", 1, 1, {}, "1 1\n0\n"},
    {"one column", 2, 1, {{0, 0, -2}, {1, 0, 1}}, "1 2\n-2\n1\n"},
    {"one row", 1, 2, {{0, 0, -2}, {0, 1, 1}}, "2 1\n-2 1\n"},
    {"zeros around the extreme values",
     2,
     4,
     {{0, 1, INT32_MIN}, {1, 3, INT32_MAX}},
     "4 2\n0 -2147483648 0 0\n0 0 0 2147483647\n"},
    {"rows without cells", 3, 2, {{1, 0, 12}}, "2 3\n0 0\n12 0\n0 0\n"},
};

TEST(MatrixFileTest, Layout) {
  for (const LayoutRow& row : kRows)
    EXPECT_EQ(written(row.rows, row.columns, row.cells), row.text) << row.name;
}

// Rows far longer than the writer's block, with cells placed so that runs of
// zeros end on either side of a block boundary.
TEST(MatrixFileTest, RowsLongerThanABlock) {
  // A zero with its blank takes two bytes and the first line takes ten, so the -1 at column 524283
  // starts at byte 10 + 2 * 524283 = 1048576, which is 2 to the 20th.
  const int32_t columns = 1500001;
  const std::vector<MatrixCell> cells = {{0, 0, 5},
                                         {0, 524283, -1},
                                         {0, 524284, 17},
                                         {1, 1048575, 3},
                                         {2, columns - 1, -9}};
  // Looking up each cell keeps the expected text independent of how the writer handles runs of
  // zeros.
  std::map<std::pair<int32_t, int32_t>, int32_t> value;
  for (const MatrixCell& cell : cells)
    value[{cell.row, cell.column}] = cell.value;
  std::string expected = std::to_string(columns) + " 4\n";
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const auto found = value.find({row, column});
      expected += found == value.end() ? "0" : std::to_string(found->second);
      expected += column + 1 == columns ? '\n' : ' ';
    }
  }

  const std::string text = written(4, columns, cells);
  // The sizes are compared first, and the texts by a plain truth check, so that a failure does not
  // print some 12 million characters.
  ASSERT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected);
}

}  // namespace
