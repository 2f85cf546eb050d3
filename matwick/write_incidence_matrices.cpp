#include "matwick/write_incidence_matrices.h"

#include <iostream>
#include <optional>
#include <unordered_map>

#include "matwick/incidence_matrix.h"
#include "matwick/matrix_file.h"
#include "netdoc/net_document.h"
#include "netdoc/net_walk.h"
#include "toolstart/output_file.h"
#include "toolstart/same_file.h"

namespace {

// Name to position. Only looked up, never scanned: rows and columns follow
// the document order of the items, not the name order.
using PositionMap = std::unordered_map<std::string, int32_t>;

class MatrixReader : public NetDocumentVisitor {
 public:
  // Assignment, not insertion: a repeated name moves to its later position
  // and the earlier one belongs to no name, staying a row of zeros.
  bool place(const std::string& name, const wxXmlNode&) override {
    place_index_[name] = place_count_++;
    return true;
  }

  bool transition(const std::string& name, const wxXmlNode&) override {
    transition_index_[name] = transition_count_++;
    return true;
  }

  void transitions_done() override {
    matrix_.emplace(place_count_, transition_count_);
  }

  // A name declared both ways is read as a place when it is the arc's start.
  bool arc(const std::string& from, const std::string& to,
           int32_t weight) override {
    const auto from_place = place_index_.find(from);
    if (from_place != place_index_.end()) {
      const auto to_transition = transition_index_.find(to);
      if (to_transition == transition_index_.end()) return wrong_edge();
      matrix_->subtract(from_place->second, to_transition->second, weight);
      return true;
    }
    const auto from_transition = transition_index_.find(from);
    if (from_transition == transition_index_.end()) return wrong_edge();
    const auto to_place = place_index_.find(to);
    if (to_place == place_index_.end()) return wrong_edge();
    matrix_->add(to_place->second, from_transition->second, weight);
    return true;
  }

  // REQUIRES: the walk of the document succeeded.
  const IncidenceMatrix& matrix() const { return *matrix_; }

 private:
  static bool wrong_edge() {
    std::cout << message::kWrongEdge;
    return false;
  }

  int32_t place_count_ = 0;
  int32_t transition_count_ = 0;
  PositionMap place_index_;
  PositionMap transition_index_;
  std::optional<IncidenceMatrix> matrix_;
};

// Replacing the input would lose the net just read, so a matrix file that
// names it is refused.
bool open_matrix_file(OutputFile& file, const std::string& path,
                      const std::string& input_path) {
  if (same_file(path, input_path)) {
    std::cout << kMatrixFileIsInput;
    return false;
  }
  return file.open(path);
}

// A file that cannot be written costs only itself: the other is still
// written.
void write_matrix(const std::string& path, const std::string& input_path,
                  int32_t rows, int32_t columns,
                  const std::vector<MatrixCell>& cells) {
  OutputFile file;
  if (!open_matrix_file(file, path, input_path)) return;
  write_matrix_file(file.stream(), rows, columns, cells);
  file.commit();
}

}  // namespace

bool write_incidence_matrices(const std::string& input_path,
                              const std::string& matrix_path,
                              const std::string& transposed_path) {
  MatrixReader reader;
  if (!walk_net_document(input_path, reader)) return false;
  const IncidenceMatrix& matrix = reader.matrix();
  write_matrix(matrix_path, input_path, matrix.places(), matrix.transitions(),
               matrix.by_place());
  write_matrix(transposed_path, input_path, matrix.transitions(),
               matrix.places(), matrix.by_transition());
  return true;
}
