// An in-memory net built from short arc lists, for tests that run rules on
// the maps directly:
//
//   ArcNet net = arc_net("p1>t1*2", "t1>p2");
//
// builds an arc of two units from place p1 to transition t1 and one from t1
// to place p2, with the aggregation set {name} for every end, as the reader
// would.
#ifndef TESTS_FOLDWICK_ARC_NET_H_
#define TESTS_FOLDWICK_ARC_NET_H_

#include <cstdint>
#include <sstream>
#include <string>

#include "foldwick/in_memory_net.h"
#include "tests/foldwick/net_text.h"

struct ArcNet {
  NodeMap p_map;
  NodeMap t_map;
  AggregationMap aggregation_map;

  // REQUIRES: this ArcNet is not moved or copied while the result is used.
  NetMaps maps() { return NetMaps{p_map, t_map, aggregation_map}; }
  std::string text() const { return net_text(p_map, t_map, aggregation_map); }
};

// Adds the blank-separated arcs "from>to" or "from>to*k" of `arcs`, each
// from a node of `from_map` to a node of `to_map`.
inline void add_arcs(ArcNet& net, NodeMap& from_map, NodeMap& to_map,
                     const std::string& arcs) {
  std::istringstream words(arcs);
  std::string arc;
  while (words >> arc) {
    const size_t arrow = arc.find('>');
    const size_t star = arc.find('*', arrow);
    const std::string from = arc.substr(0, arrow);
    const std::string to = arc.substr(arrow + 1, star - arrow - 1);
    const int64_t units =
        star == std::string::npos ? 1 : std::stoll(arc.substr(star + 1));
    from_map[from].outputs.insert(to, units);
    to_map[to].inputs.insert(from, units);
    net.aggregation_map[from].insert(from);
    net.aggregation_map[to].insert(to);
  }
}

// `place_arcs` run from places to transitions, `transition_arcs` from
// transitions to places.
inline ArcNet arc_net(const std::string& place_arcs,
                      const std::string& transition_arcs) {
  ArcNet net;
  add_arcs(net, net.p_map, net.t_map, place_arcs);
  add_arcs(net, net.t_map, net.p_map, transition_arcs);
  return net;
}

#endif  // TESTS_FOLDWICK_ARC_NET_H_
