// dotwick's work on arbitrary bytes: read the net and write the dot file with
// every label part switched on, which takes every path a label can take.
#include <cstdint>

#include "dotwick/write_dot_graph.h"
#include "netdoc/net_walk.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// dotwick writes one line per unit of an arc, as its format demands, so an
// arc of multiplicity two billion is tens of gigabytes of correct output that
// would only stall the fuzzer. Inputs with that many units are passed over.
constexpr int64_t kMaxUnits = 10000;

class UnitCounter : public NetDocumentVisitor {
 public:
  bool place(const std::string&, const wxXmlNode&) override { return true; }
  bool transition(const std::string&, const wxXmlNode&) override {
    return true;
  }
  bool arc(const std::string&, const std::string&,
           int32_t multiplicity) override {
    if (multiplicity > 0) units += multiplicity;
    return units <= kMaxUnits;
  }
  int64_t units = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = write_fuzz_input(data, size);
  UnitCounter counter;
  walk_net_document(input, counter);
  if (counter.units > kMaxUnits) return 0;
  DotOptions options;
  options.aggregation = true;
  options.place_aggregation = true;
  options.event = true;
  options.file = true;
  write_dot_graph(input, fuzz_output_path(0), options);
  remove_fuzz_outputs();
  return 0;
}
