#include "dotwick/write_dot_graph.h"

#include <fstream>
#include <iostream>

#include "dotwick/dot_lines.h"
#include "dotwick/node_item.h"
#include "netdoc/net_walk.h"
#include "toolstart/same_file.h"

namespace {

class DotWriter : public NetDocumentVisitor {
 public:
  DotWriter(const std::string& input_path, const std::string& output_path,
            const DotOptions& options)
      : input_path_(input_path), output_path_(output_path), options_(options) {}

  // Opening only now keeps an existing dot file intact when the input turns
  // out not to be a net document at all.
  void root_accepted() override {
    if (same_file(output_path_, input_path_)) {
      std::cout << "Dot file would overwrite the input file, not written\n";
      return;
    }
    dot_.open(output_path_, std::ios::out | std::ios::trunc);
    dot_ << kDotHeader;
  }

  bool place(const std::string& name, const wxXmlNode& item) override {
    dot_ << place_line(read_node_item(name, item), options_);
    return true;
  }

  bool transition(const std::string& name, const wxXmlNode& item) override {
    dot_ << transition_line(read_node_item(name, item), options_);
    return true;
  }

  bool arc(const std::string& from, const std::string& to,
           int32_t multiplicity) override {
    const std::string line = arc_line(from, to);
    // A stream that is not open (or failed) takes nothing, so there is no
    // point in handing it up to two billion lines.
    for (int32_t i = 0; i < multiplicity && dot_; ++i) dot_ << line;
    return true;
  }

  void finish() { dot_ << kDotClosing; }

 private:
  const std::string& input_path_;
  const std::string& output_path_;
  const DotOptions& options_;
  std::ofstream dot_;
};

}  // namespace

bool write_dot_graph(const std::string& input_path,
                     const std::string& output_path,
                     const DotOptions& options) {
  DotWriter writer(input_path, output_path, options);
  if (!walk_net_document(input_path, writer)) return false;
  writer.finish();
  return true;
}
