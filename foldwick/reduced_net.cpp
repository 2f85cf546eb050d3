/*
 * Presents the maps as numbered nodes by storing one map iterator per node, so position i needs no
 * walk. Names go out as pointers into the maps, not as copies.
 */
#include "foldwick/reduced_net.h"

MapsReducedNet::MapsReducedNet(const NetMaps& net)
    : aggregation_map_(net.aggregation_map) {
  // The order must follow the values of Kind, which index this array.
  const NodeMap* maps[2] = {&net.p_map, &net.t_map};
  for (int kind : {kPlaces, kTransitions}) {
    nodes_[kind].reserve(maps[kind]->size());
    for (auto entry = maps[kind]->begin(); entry != maps[kind]->end(); ++entry)
      nodes_[kind].push_back(entry);
  }
}

void MapsReducedNet::aggregation(Kind kind, size_t i,
                                 std::vector<const std::string*>& names) const {
  // Cleared before the lookup, so a name without an aggregation entry gives an empty list.
  names.clear();
  auto found = aggregation_map_.find(nodes_[kind][i]->first);
  if (found == aggregation_map_.end()) return;
  for (const std::string& name : found->second) names.push_back(&name);
}

void MapsReducedNet::outputs(Kind kind, size_t i,
                             std::vector<Arc>& arcs) const {
  arcs.clear();
  for (const auto& target : nodes_[kind][i]->second.outputs.counts())
    arcs.push_back({&target.first, target.second});
}
