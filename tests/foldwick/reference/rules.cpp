#include "tests/foldwick/reference/rules.h"

#include <initializer_list>
#include <iostream>

namespace reference {

// The multisets hold a count per distinct name. Where a rule walks a multiset
// "every copy once", erasing a name at the first copy and inserting one copy
// of another name at each copy, the count-wise step below (erase once, insert
// k copies) gives the same multiset, because the inserted name never equals
// the erased one and the walked multiset is never the one being changed.

namespace {

bool has_one_element(const NameMultiset& names) { return names.size() == 1; }

void write_line(std::ostream* log, const char* tag,
                std::initializer_list<const std::string*> names) {
  if (log == nullptr) return;
  *log << tag;
  const char* separator = "";
  for (const std::string* name : names) {
    *log << separator << *name;
    separator = ",";
  }
  *log << " reduced\n";
}

// The names of a rule A or B instance, copied out of the maps because the
// middle node's and the output node's entries are erased while the names
// are still needed.
struct Series {
  std::string middle;
  std::string input;
  std::string output;
};

// The first entry in name order with one input unit and one output unit from
// two different neighbours for which `constraint(input, output)` holds.
// A node in a loop with a single neighbour is left to rules E and F: folding
// that neighbour into itself would erase the survivor.
template <typename Constraint>
bool find_series(const NodeMap& scanned, Constraint constraint,
                 Series& series) {
  for (const auto& entry : scanned) {
    const NodeArcs& arcs = entry.second;
    if (!has_one_element(arcs.outputs) || !has_one_element(arcs.inputs))
      continue;
    if (arcs.inputs.first() == arcs.outputs.first()) continue;
    if (!constraint(arcs.inputs.first(), arcs.outputs.first())) continue;
    series = {entry.first, arcs.inputs.first(), arcs.outputs.first()};
    return true;
  }
  return false;
}

// The names of a rule C or D instance, copied out of the map because the
// absorbed node's entry is erased while they are still needed.
struct ParallelPair {
  std::string survivor;
  std::string absorbed;
};

// The first candidate in name order that has a parallel partner, with the
// first such partner. Partners sorting before the candidate need no special
// care: such a partner would have been found as a candidate itself earlier.
bool find_parallel_pair(const NodeMap& scanned, ParallelPair& pair) {
  for (const auto& candidate : scanned) {
    const NodeArcs& arcs = candidate.second;
    if (!has_one_element(arcs.inputs) || !has_one_element(arcs.outputs))
      continue;
    for (const auto& other : scanned) {
      if (other.first == candidate.first) continue;
      if (other.second.outputs == arcs.outputs &&
          other.second.inputs == arcs.inputs) {
        pair = {candidate.first, other.first};
        return true;
      }
    }
  }
  return false;
}

// Rules C and D: the survivor keeps its arcs; only the neighbours lose the
// absorbed node. Input and output neighbour may be the same node.
bool apply_parallel_rule(NodeMap& scanned, NodeMap& neighbours,
                         AggregationMap& aggregation_map, const char* tag,
                         std::ostream* log) {
  ParallelPair pair;
  if (!find_parallel_pair(scanned, pair)) return false;
  const NodeArcs& survivor = scanned[pair.survivor];
  const std::string input = survivor.inputs.first();
  const std::string output = survivor.outputs.first();
  fold_into(aggregation_map, pair.survivor, pair.absorbed);
  neighbours[input].outputs.erase(pair.absorbed);
  neighbours[output].inputs.erase(pair.absorbed);
  scanned.erase(pair.absorbed);
  write_line(log, tag, {&input, &pair.survivor, &pair.absorbed, &output});
  return true;
}

// The names of a rule E or F instance: the self-loop node and its neighbour.
struct SelfLoop {
  std::string node;
  std::string neighbour;
};

bool find_self_loop(const NodeMap& scanned, SelfLoop& loop) {
  for (const auto& entry : scanned) {
    const NodeArcs& arcs = entry.second;
    if (has_one_element(arcs.outputs) && arcs.inputs == arcs.outputs) {
      loop = {entry.first, arcs.inputs.first()};
      return true;
    }
  }
  return false;
}

// Rules E and F: the neighbour survives and keeps all its other arcs.
bool apply_self_loop_rule(NodeMap& scanned, NodeMap& neighbours,
                          AggregationMap& aggregation_map, SelfLoop& loop) {
  if (!find_self_loop(scanned, loop)) return false;
  fold_into(aggregation_map, loop.neighbour, loop.node);
  NodeArcs& survivor = neighbours[loop.neighbour];
  survivor.outputs.erase(loop.node);
  survivor.inputs.erase(loop.node);
  scanned.erase(loop.node);
  return true;
}

}  // namespace

void fold_into(AggregationMap& aggregation_map, const std::string& survivor,
               const std::string& absorbed) {
  std::set<std::string>& survivor_set = aggregation_map[survivor];
  survivor_set.insert(absorbed);
  // A place and a transition may share a name, so a node can be folded into
  // a namesake; its set then already holds everything, and a set must not be
  // filled from its own range.
  if (survivor == absorbed) return;
  const std::set<std::string>& absorbed_set = aggregation_map[absorbed];
  if (absorbed_set.size() > 1)
    survivor_set.insert(absorbed_set.begin(), absorbed_set.end());
}

bool apply_rule_a(const NetMaps& net, std::ostream* log) {
  // The only output of pi is t.
  const auto pi_feeds_only_t = [&net](const std::string& pi,
                                      const std::string&) {
    return has_one_element(net.p_map[pi].outputs);
  };
  Series series;
  if (!find_series(net.t_map, pi_feeds_only_t, series)) return false;
  const std::string& t = series.middle;
  const std::string& pi = series.input;
  const std::string& pj = series.output;

  fold_into(net.aggregation_map, pi, pj);
  fold_into(net.aggregation_map, pi, t);
  const auto found_pj = net.p_map.find(pj);
  if (found_pj == net.p_map.end()) {
    std::cout << "\n missing place_j!\n";
    return false;
  }
  const NodeArcs& pj_arcs = found_pj->second;
  NodeArcs& pi_arcs = net.p_map[pi];
  pi_arcs.outputs = pj_arcs.outputs;
  for (const auto& x : pj_arcs.outputs.counts()) {
    NameMultiset& inputs = net.t_map[x.first].inputs;
    inputs.erase(pj);
    inputs.insert(pi, x.second);
  }
  for (const auto& x : pj_arcs.inputs.counts()) {
    if (x.first == t) continue;
    pi_arcs.inputs.insert(x.first, x.second);
    const auto source = net.t_map.find(x.first);
    if (source == net.t_map.end()) continue;
    source->second.outputs.erase(pj);
    source->second.outputs.insert(pi, x.second);
  }
  net.p_map.erase(pj);
  net.t_map.erase(t);
  write_line(log, "A:", {&pi, &t, &pj});
  return true;
}

bool apply_rule_b(const NetMaps& net, std::ostream* log) {
  // The only input of tj is p.
  const auto p_only_feeds_tj = [&net](const std::string&,
                                      const std::string& tj) {
    return has_one_element(net.t_map[tj].inputs);
  };
  Series series;
  if (!find_series(net.p_map, p_only_feeds_tj, series)) return false;
  const std::string& p = series.middle;
  const std::string& ti = series.input;
  const std::string& tj = series.output;

  fold_into(net.aggregation_map, ti, p);
  fold_into(net.aggregation_map, ti, tj);
  NodeArcs& ti_arcs = net.t_map[ti];
  ti_arcs.outputs.erase(p);
  const NodeArcs& tj_arcs = net.t_map[tj];
  for (const auto& x : tj_arcs.outputs.counts()) {
    ti_arcs.outputs.insert(x.first, x.second);
    const auto target = net.p_map.find(x.first);
    if (target == net.p_map.end()) continue;
    target->second.inputs.erase(tj);
    target->second.inputs.insert(ti, x.second);
  }
  net.t_map.erase(tj);
  net.p_map.erase(p);
  write_line(log, "B:", {&ti, &p, &tj});
  return true;
}

bool apply_rule_c(const NetMaps& net, std::ostream* log) {
  return apply_parallel_rule(net.p_map, net.t_map, net.aggregation_map,
                             "C:", log);
}

bool apply_rule_d(const NetMaps& net, std::ostream* log) {
  return apply_parallel_rule(net.t_map, net.p_map, net.aggregation_map,
                             "D:", log);
}

bool apply_rule_e(const NetMaps& net, std::ostream* log) {
  SelfLoop loop;
  if (!apply_self_loop_rule(net.p_map, net.t_map, net.aggregation_map, loop))
    return false;
  write_line(log, "E:", {&loop.neighbour, &loop.node});
  return true;
}

bool apply_rule_f(const NetMaps& net, std::ostream* log) {
  SelfLoop loop;
  if (!apply_self_loop_rule(net.t_map, net.p_map, net.aggregation_map, loop))
    return false;
  write_line(log, "D:", {&loop.node, &loop.neighbour});
  return true;
}

}  // namespace reference
