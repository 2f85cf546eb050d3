// dotwick's work on arbitrary bytes: read the net and write the dot file with
// every label part switched on, which takes every path a label can take.
#include "dotwick/write_dot_graph.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = write_fuzz_input(data, size);
  DotOptions options;
  options.aggregation = true;
  options.place_aggregation = true;
  options.event = true;
  options.file = true;
  write_dot_graph(input, fuzz_output_path(0), options);
  remove_fuzz_outputs();
  return 0;
}
