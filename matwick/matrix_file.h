// The text layout of the matrix file and of the transposed matrix file.
#ifndef MATWICK_MATRIX_FILE_H_
#define MATWICK_MATRIX_FILE_H_

#include <cstdint>
#include <ostream>
#include <vector>

#include "matwick/incidence_matrix.h"

// Writes to `out` a matrix of `rows` rows and `columns` columns whose cells
// are those of `cells` and 0 elsewhere: a header line "<columns> <rows>\n",
// then one line per row with its cells in column order as decimal integers,
// one blank between two cells and "\n" after the last.
// The time taken follows the bytes written, not the cells given.
// REQUIRES: rows >= 0, columns >= 1; `cells` sorted by row and within a row
// by column, each position at most once and inside the matrix.
void write_matrix_file(std::ostream& out, int32_t rows, int32_t columns,
                       const std::vector<MatrixCell>& cells);

#endif  // MATWICK_MATRIX_FILE_H_
