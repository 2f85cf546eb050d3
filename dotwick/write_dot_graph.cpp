#include "dotwick/write_dot_graph.h"

#include <iostream>

#include "dotwick/dot_lines.h"
#include "dotwick/node_item.h"
#include "netdoc/net_walk.h"
#include "toolstart/output_file.h"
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
    dot_.open(output_path_);
    dot_.stream() << kDotHeader;
  }

  bool place(const std::string& name, const wxXmlNode& item) override {
    dot_.stream() << place_line(read_node_item(name, item), options_);
    return true;
  }

  bool transition(const std::string& name, const wxXmlNode& item) override {
    dot_.stream() << transition_line(read_node_item(name, item), options_);
    return true;
  }

  bool arc(const std::string& from, const std::string& to,
           int32_t multiplicity) override {
    dot_.stream() << arc_lines(from, to, multiplicity);
    return true;
  }

  void write_closing() { dot_.stream() << kDotClosing; }

  // A document that stops midway leaves the lines before the stop in the
  // file, as every complete document leaves all of them.
  void put_in_place() { dot_.commit(); }

 private:
  const std::string& input_path_;
  const std::string& output_path_;
  const DotOptions& options_;
  OutputFile dot_;
};

}  // namespace

bool write_dot_graph(const std::string& input_path,
                     const std::string& output_path,
                     const DotOptions& options) {
  DotWriter writer(input_path, output_path, options);
  const bool complete = walk_net_document(input_path, writer);
  if (complete) writer.write_closing();
  writer.put_in_place();
  return complete;
}
