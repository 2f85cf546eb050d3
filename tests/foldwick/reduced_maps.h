// The reduced net as the writer reads it from the engine, turned into maps,
// so that a test compares it with the maps that the scanning rules leave
// (net_text() of both):
//
//   p_map, t_map      every node left, with the arcs out of it, and as its
//                     inputs the arcs into it from the nodes left
//   aggregation_map   the set of every node left; {name} when it absorbed
//                     nothing
//
// The scanning rules keep the sets of absorbed names, which nothing reads
// again; survivor_sets() drops them from the maps they leave.
#ifndef TESTS_FOLDWICK_REDUCED_MAPS_H_
#define TESTS_FOLDWICK_REDUCED_MAPS_H_

#include <set>
#include <string>
#include <vector>

#include "foldwick/in_memory_net.h"
#include "foldwick/reduction_engine.h"

struct ReducedMaps {
  NodeMap p_map;
  NodeMap t_map;
  AggregationMap aggregation_map;
};

inline ReducedMaps reduced_maps(const ReductionEngine& engine) {
  ReducedMaps maps;
  NodeMap* by_kind[2] = {&maps.p_map, &maps.t_map};
  std::vector<const std::string*> names;
  for (auto kind : {ReductionEngine::kPlace, ReductionEngine::kTransition}) {
    for (size_t i = 0; i < engine.size(kind); ++i) {
      const std::string& name = engine.name(kind, i);
      (*by_kind[kind])[name];
      engine.aggregation(kind, i, names);
      std::set<std::string>& set = maps.aggregation_map[name];
      set = {name};
      for (const std::string* member : names) set.insert(*member);
    }
  }
  std::vector<ReductionEngine::Arc> arcs;
  for (auto kind : {ReductionEngine::kPlace, ReductionEngine::kTransition}) {
    NodeMap& own = *by_kind[kind];
    NodeMap& other = *by_kind[1 - kind];
    for (size_t i = 0; i < engine.size(kind); ++i) {
      const std::string& name = engine.name(kind, i);
      engine.outputs(kind, i, arcs);
      for (const ReductionEngine::Arc& arc : arcs) {
        own[name].outputs.insert(*arc.to, arc.units);
        // An arc to a node not left stays one-sided, which
        // is_net_consistent() reports.
        auto target = other.find(*arc.to);
        if (target != other.end())
          target->second.inputs.insert(name, arc.units);
      }
    }
  }
  return maps;
}

// The sets of the names that are still keys of p_map or t_map.
inline AggregationMap survivor_sets(const NodeMap& p_map, const NodeMap& t_map,
                                    const AggregationMap& aggregation_map) {
  AggregationMap survivors;
  for (const auto& entry : aggregation_map)
    if (p_map.count(entry.first) || t_map.count(entry.first))
      survivors.insert(entry);
  return survivors;
}

#endif  // TESTS_FOLDWICK_REDUCED_MAPS_H_
