#include "matwick/incidence_matrix.h"

#include <algorithm>
#include <cassert>
#include <tuple>
#include <utility>

int32_t int32_from_bits(uint32_t bits) {
  // Converting an out-of-range unsigned value to a signed type is only
  // implementation-defined before C++20; going through 64 bits keeps it exact.
  if (bits <= static_cast<uint32_t>(INT32_MAX))
    return static_cast<int32_t>(bits);
  return static_cast<int32_t>(static_cast<int64_t>(bits) - (int64_t{1} << 32));
}

IncidenceMatrix::IncidenceMatrix(int32_t places, int32_t transitions)
    : places_(places), transitions_(transitions) {
  assert(places >= 0 && transitions >= 0);
}

void IncidenceMatrix::add(int32_t place, int32_t transition, int32_t weight) {
  assert(place >= 0 && place < places_);
  assert(transition >= 0 && transition < transitions_);
  terms_.push_back({place, transition, static_cast<uint32_t>(weight)});
}

void IncidenceMatrix::subtract(int32_t place, int32_t transition,
                               int32_t weight) {
  assert(place >= 0 && place < places_);
  assert(transition >= 0 && transition < transitions_);
  // Negating in unsigned arithmetic wraps, also for the weight -2^31.
  terms_.push_back({place, transition, 0u - static_cast<uint32_t>(weight)});
}

std::vector<MatrixCell> IncidenceMatrix::sum_terms(std::vector<Term> terms) {
  std::sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) {
    return std::tie(a.row, a.column) < std::tie(b.row, b.column);
  });
  std::vector<MatrixCell> cells;
  for (size_t i = 0; i < terms.size();) {
    const Term& first = terms[i];
    uint32_t sum = 0;
    for (; i < terms.size() && terms[i].row == first.row &&
           terms[i].column == first.column;
         ++i)
      sum += terms[i].bits;
    // A cell whose terms cancel is written as the zero it is, from no entry.
    if (sum != 0)
      cells.push_back({first.row, first.column, int32_from_bits(sum)});
  }
  return cells;
}

std::vector<MatrixCell> IncidenceMatrix::by_place() const {
  return sum_terms(terms_);
}

std::vector<MatrixCell> IncidenceMatrix::by_transition() const {
  std::vector<Term> terms = terms_;
  for (Term& term : terms) std::swap(term.row, term.column);
  return sum_terms(std::move(terms));
}
