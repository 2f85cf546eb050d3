// The signed incidence matrix of a net: one row per place position, one
// column per transition position.
//
// A net's matrix is almost all zeros, and its size is the product of the
// place and transition counts, so only the cells that arcs touch are kept:
// memory follows the number of arcs, never rows times columns.
#ifndef MATWICK_INCIDENCE_MATRIX_H_
#define MATWICK_INCIDENCE_MATRIX_H_

#include <cstdint>
#include <vector>

// One cell of a matrix: its position and its value.
struct MatrixCell {
  int32_t row;
  int32_t column;
  int32_t value;
};

class IncidenceMatrix {
 public:
  // A matrix of `places` rows and `transitions` columns, every cell 0.
  // REQUIRES: both are at least 0.
  IncidenceMatrix(int32_t places, int32_t transitions);

  int32_t places() const { return places_; }
  int32_t transitions() const { return transitions_; }

  // Adds `weight` to the cell (place, transition), respectively subtracts
  // it. Cell arithmetic is 32-bit two's complement: a sum beyond the signed
  // 32-bit range wraps around. REQUIRES: 0 <= place < places(),
  // 0 <= transition < transitions().
  void add(int32_t place, int32_t transition, int32_t weight);
  void subtract(int32_t place, int32_t transition, int32_t weight);

  // Returns the cells that are not 0, each once, with row = place and
  // column = transition, sorted by row and within a row by column.
  std::vector<MatrixCell> by_place() const;
  // Returns the same cells transposed (row = transition, column = place),
  // sorted by row and within a row by column.
  std::vector<MatrixCell> by_transition() const;

 private:
  // One arc's contribution; the cell is their sum modulo 2^32.
  struct Term {
    int32_t row;
    int32_t column;
    uint32_t bits;
  };

  // Returns the cells of `terms` that sum to other than 0, sorted by row and
  // within a row by column.
  static std::vector<MatrixCell> sum_terms(std::vector<Term> terms);

  int32_t places_;
  int32_t transitions_;
  std::vector<Term> terms_;
};

// Returns the signed 32-bit value whose two's-complement bits are `bits`.
int32_t int32_from_bits(uint32_t bits);

#endif  // MATWICK_INCIDENCE_MATRIX_H_
