// The net that foldwick reduces: neighbour multisets of every place and
// transition that has an arc unit, and the aggregation set of every name.
#ifndef FOLDWICK_IN_MEMORY_NET_H_
#define FOLDWICK_IN_MEMORY_NET_H_

#include <map>
#include <set>
#include <string>

#include "foldwick/name_multiset.h"

struct NodeArcs {
  NameMultiset inputs;   // one copy of a neighbour's name per arc unit into us
  NameMultiset outputs;  // one copy per arc unit from us
};

// Keys are place names (p_map) or transition names (t_map), in name order:
// byte-wise, unsigned, the shorter of two names first when one is a prefix of
// the other, which is std::string's own order.
using NodeMap = std::map<std::string, NodeArcs>;
// A name to the names folded into it, the name itself included.
using AggregationMap = std::map<std::string, std::set<std::string>>;

// The maps of one net, as the functions that read and change them take it.
struct NetMaps {
  NodeMap& p_map;
  NodeMap& t_map;
  AggregationMap& aggregation_map;
};

// Returns true when every name in the multisets of t_map is a key of p_map
// and every name in those of p_map is a key of t_map. Changes nothing.
bool is_net_consistent(const NodeMap& p_map, const NodeMap& t_map);

#endif  // FOLDWICK_IN_MEMORY_NET_H_
