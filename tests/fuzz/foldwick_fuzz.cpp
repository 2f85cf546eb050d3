// foldwick's work on arbitrary bytes: read the net, reduce it with every rule
// and a log, write the reduced net. Besides the sanitizers it checks what the
// tool promises of every net that it reads: the reduction engine applies the
// same instances as the plain scanning rules and leaves the same net, the
// rules keep the net consistent and its two sides mirrored, and the written
// document loads again.
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "foldwick/in_memory_net.h"
#include "foldwick/read_net.h"
#include "foldwick/reduction_engine.h"
#include "foldwick/write_reduced_net.h"
#include "netdoc/net_document.h"
#include "tests/foldwick/reduced_maps.h"
#include "tests/foldwick/reference/reduce_net.h"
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

bool same_nodes(const NodeMap& a, const NodeMap& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y) {
    if (x->first != y->first || x->second.inputs != y->second.inputs ||
        x->second.outputs != y->second.outputs)
      return false;
  }
  return true;
}

// The aggregation sets that the writer reads: those of the nodes left.
// Absorbed names keep sets of their own that nothing reads again.
bool same_survivor_sets(const NodeMap& nodes, const AggregationMap& a,
                        const AggregationMap& b) {
  for (const auto& node : nodes) {
    auto x = a.find(node.first), y = b.find(node.first);
    if ((x == a.end()) != (y == b.end()) ||
        (x != a.end() && x->second != y->second))
      return false;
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
  if (!read_net(input, net)) {
    remove_fuzz_outputs();
    return 0;
  }

  // As foldwick runs: the writer reads the reduced net from the engine.
  ReductionEngine engine(net);
  std::ostringstream log;
  engine.run(RuleSet::all(), 2000000, &log);
  const ReducedMaps reduced = reduced_maps(engine);

  NodeMap scanned_p_map = p_map, scanned_t_map = t_map;
  AggregationMap scanned_aggregation_map = aggregation_map;
  std::ostringstream scanned_log;
  reference::reduce_net({scanned_p_map, scanned_t_map, scanned_aggregation_map},
                        {RuleSet::all(), 2000000, &scanned_log});
  if (log.str() != scanned_log.str() ||
      !same_nodes(reduced.p_map, scanned_p_map) ||
      !same_nodes(reduced.t_map, scanned_t_map) ||
      !same_survivor_sets(scanned_p_map, reduced.aggregation_map,
                          scanned_aggregation_map) ||
      !same_survivor_sets(scanned_t_map, reduced.aggregation_map,
                          scanned_aggregation_map))
    fail("the reduction engine and the scanning rules disagree");

  if (!is_net_consistent(scanned_p_map, scanned_t_map))
    fail("reduced net inconsistent");
  if (!mirrored(scanned_p_map, scanned_t_map) ||
      !mirrored(scanned_t_map, scanned_p_map))
    fail("reduced net not mirrored");
  if (write_reduced_net(input, output, engine)) {
    wxXmlDocument written;
    if (!load_net_document(output, written))
      fail("the reduced net written does not load again");
  }
  remove_fuzz_outputs();
  return 0;
}
