// The reduced net as the writer reads it: the places and the transitions left
// in the net, each kind in name order, with the arcs out of each node and its
// aggregation set. Both the in-memory maps and the reduction engine offer it,
// so the writer needs no copy of the engine's result in the maps.
#ifndef FOLDWICK_REDUCED_NET_H_
#define FOLDWICK_REDUCED_NET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foldwick/in_memory_net.h"

class ReducedNet {
 public:
  enum Kind { kPlaces = 0, kTransitions = 1 };
  struct Arc {
    const std::string* to;
    int64_t units;  // every unit of the arcs to `to`, summed
  };

  virtual ~ReducedNet() = default;

  // The number of places or transitions left.
  virtual size_t size(Kind kind) const = 0;
  // The name of the i-th node of `kind` in name order. REQUIRES: i < size.
  virtual const std::string& name(Kind kind, size_t i) const = 0;
  // Sets `names` to the aggregation set of the i-th node of `kind`, in name
  // order. It may hold fewer than two names when the node stands for itself
  // alone.
  virtual void aggregation(Kind kind, size_t i,
                           std::vector<const std::string*>& names) const = 0;
  // Sets `arcs` to the arcs out of the i-th node of `kind`, one per
  // neighbour, in the name order of the neighbours.
  virtual void outputs(Kind kind, size_t i, std::vector<Arc>& arcs) const = 0;
};

// The net held in p_map, t_map and aggregation_map. The maps must outlive
// it and keep their entries meanwhile.
class MapsReducedNet : public ReducedNet {
 public:
  explicit MapsReducedNet(const NetMaps& net);

  size_t size(Kind kind) const override { return nodes_[kind].size(); }
  const std::string& name(Kind kind, size_t i) const override {
    return nodes_[kind][i]->first;
  }
  void aggregation(Kind kind, size_t i,
                   std::vector<const std::string*>& names) const override;
  void outputs(Kind kind, size_t i, std::vector<Arc>& arcs) const override;

 private:
  const AggregationMap& aggregation_map_;
  std::vector<NodeMap::const_iterator> nodes_[2];
};

#endif  // FOLDWICK_REDUCED_NET_H_
