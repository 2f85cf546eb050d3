// foldwick's work on arbitrary bytes: read the net, reduce it with every rule
// and a log, write the reduced net. Besides the sanitizers it checks what the
// tool promises of every net that it reads: the rules keep the net consistent
// and its two sides mirrored, and the written document loads again.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "foldwick/in_memory_net.h"
#include "foldwick/read_net.h"
#include "foldwick/reduce_net.h"
#include "foldwick/write_reduced_net.h"
#include "netdoc/net_document.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Every unit of an arc from `from` into `to` stands in the outputs of `from`
// and in the inputs of `to`, as often in the one as in the other.
bool mirrored(const NodeMap& from_map, const NodeMap& to_map) {
  for (const auto& from : from_map) {
    for (const auto& target : from.second.outputs.counts()) {
      auto to = to_map.find(target.first);
      if (to == to_map.end() ||
          to->second.inputs.count(from.first) != target.second)
        return false;
    }
    for (const auto& source : from.second.inputs.counts()) {
      auto to = to_map.find(source.first);
      if (to == to_map.end() ||
          to->second.outputs.count(from.first) != source.second)
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = write_fuzz_input(data, size);
  const std::string output = fuzz_output_path(0);
  NodeMap p_map, t_map;
  AggregationMap aggregation_map;
  const NetMaps net{p_map, t_map, aggregation_map};
  std::ostringstream log;
  const ReductionSettings settings{
      {true, true, true, true, true, true}, 2000000, &log};
  if (read_net(input, net) && reduce_net(net, settings)) {
    if (!is_net_consistent(p_map, t_map)) fail("reduced net inconsistent");
    if (!mirrored(p_map, t_map) || !mirrored(t_map, p_map))
      fail("reduced net not mirrored");
    if (write_reduced_net(input, output, net)) {
      wxXmlDocument written;
      if (!load_net_document(output, written))
        fail("the reduced net written does not load again");
    }
  }
  remove_fuzz_outputs();
  return 0;
}
