// The work of matwick: from a net document to its two matrix files.
#ifndef MATWICK_WRITE_INCIDENCE_MATRICES_H_
#define MATWICK_WRITE_INCIDENCE_MATRICES_H_

#include <string>

// The message printed instead of writing a matrix file over the input.
constexpr const char* kMatrixFileIsInput =
    "Matrix file would overwrite the input file, not written\n";

// Reads the net document at `input_path` and writes its incidence matrix to
// `matrix_path` and the transposed matrix to `transposed_path` (all paths
// bytes). Every place item gives a row and every transition item a column,
// in document order; a repeated name takes the later position and leaves the
// earlier row or column all zero. An arc from a place to a transition
// subtracts its multiplicity from their cell, one from a transition to a
// place adds it, with 32-bit wrap-around.
//
// A reading error prints its one message on standard output, opens no file
// and returns false. Otherwise both files are written and true returned,
// except that a file that would be the input file is skipped with
// kMatrixFileIsInput, and one that cannot be written is reported on standard
// error and left as it was before (OutputFile). Either way the other file is
// still written.
bool write_incidence_matrices(const std::string& input_path,
                              const std::string& matrix_path,
                              const std::string& transposed_path);

#endif  // MATWICK_WRITE_INCIDENCE_MATRICES_H_
