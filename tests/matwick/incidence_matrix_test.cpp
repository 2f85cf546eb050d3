/*
 * Turns lists of arcs into a 3 by 3 matrix and checks the cells it gives back, ordered by place
 * and by transition, as one line of text each. A table holds the arcs with both expected texts,
 * and each entry gets a matrix of its own. A second test checks the conversion from unsigned bits
 * to signed values by itself.
 */
#include "matwick/incidence_matrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// "row,column=value" for each cell, blank-separated, in the given order.
std::string dump(const std::vector<MatrixCell>& cells) {
  std::string text;
  for (const MatrixCell& cell : cells) {
    if (!text.empty()) text += ' ';
    text += std::to_string(cell.row) + ',' + std::to_string(cell.column) + '=' +
            std::to_string(cell.value);
  }
  return text;
}

// One arc: from a place to a transition when `from_place`, else back.
struct Arc {
  bool from_place;
  int32_t place;
  int32_t transition;
  int32_t weight;
};

// The expected texts differ in which index comes first: an arc of weight 1 from transition 0 to
// place 2 is "2,0=1" by place and "0,2=1" by transition.
struct MatrixRow {
  const char* name;
  std::vector<Arc> arcs;
  const char* by_place;
  const char* by_transition;
};

// Sums are expected modulo 2 to the 32nd: INT32_MAX twice is 4294967294, which as a signed value
// is -2.
const MatrixRow kRows[] = {
    {"arcs of one pair add up",
     {{true, 0, 0, 1}, {true, 0, 0, 2}},
     "0,0=-3",
     "0,0=-3"},
    {"an arc and one back of equal weight cancel",
     {{true, 1, 0, 4}, {false, 1, 0, 4}},
     "",
     ""},
    {"weight 0 leaves the cell", {{true, 0, 0, 0}}, "", ""},
    {"negative weight from a place adds", {{true, 0, 0, -2}}, "0,0=2", "0,0=2"},
    {"sum beyond the range wraps around",
     {{false, 0, 0, INT32_MAX}, {false, 0, 0, INT32_MAX}},
     "0,0=-2",
     "0,0=-2"},
    {"subtracting the smallest weight wraps",
     {{true, 0, 0, INT32_MIN}},
     "0,0=-2147483648",
     "0,0=-2147483648"},
    {"wrapping below the range",
     {{false, 0, 0, INT32_MIN}, {true, 0, 0, 1}},
     "0,0=2147483647",
     "0,0=2147483647"},
    {"cells sorted whatever the arc order",
     {{false, 2, 0, 1}, {true, 0, 2, 3}, {true, 0, 1, 5}, {false, 1, 2, 7}},
     "0,1=-5 0,2=-3 1,2=7 2,0=1",
     "0,2=1 1,0=-5 2,0=-3 2,1=7"},
};

TEST(IncidenceMatrixTest, CellsFromArcs) {
  for (const MatrixRow& row : kRows) {
    // Place and transition numbers in the table must stay within 0 to 2.
    IncidenceMatrix matrix(3, 3);
    for (const Arc& arc : row.arcs) {
      if (arc.from_place)
        matrix.subtract(arc.place, arc.transition, arc.weight);
      else
        matrix.add(arc.place, arc.transition, arc.weight);
    }
    EXPECT_EQ(dump(matrix.by_place()), row.by_place) << row.name;
    EXPECT_EQ(dump(matrix.by_transition()), row.by_transition) << row.name;
  }
}

// From 0x80000000 up, the value is the bits less 4294967296, so 0xFFFFFFFE gives -2.
TEST(Int32FromBitsTest, TwosComplement) {
  const struct {
    uint32_t bits;
    int32_t value;
  } rows[] = {{0, 0},
              {1, 1},
              {0x7FFFFFFF, INT32_MAX},
              {0x80000000, INT32_MIN},
              {0xFFFFFFFE, -2}};
  for (const auto& row : rows)
    EXPECT_EQ(int32_from_bits(row.bits), row.value) << row.bits;
}

}  // namespace
