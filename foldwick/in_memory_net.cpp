/*
 * Checks that arcs name only existing nodes of the other kind, stopping at the first missing
 * neighbour.
 */
#include "foldwick/in_memory_net.h"

static bool all_keys_of(const NameMultiset& names, const NodeMap& map) {
  for (const auto& entry : names.counts())
    if (map.find(entry.first) == map.end()) return false;
  return true;
}

bool is_net_consistent(const NodeMap& p_map, const NodeMap& t_map) {
  for (const auto& entry : t_map) {
    if (!all_keys_of(entry.second.inputs, p_map) ||
        !all_keys_of(entry.second.outputs, p_map))
      return false;
  }
  // The first loop alone is not enough: with an empty t_map it passes whatever p_map names.
  for (const auto& entry : p_map) {
    if (!all_keys_of(entry.second.inputs, t_map) ||
        !all_keys_of(entry.second.outputs, t_map))
      return false;
  }
  return true;
}
