// The reduction of the in-memory net in time that follows the work of each
// step, not the size of the net.
//
// Every step applies the instance that scanning the maps afresh would find:
// the first enabled rule, A to F, that has an instance, and of its instances
// the first in name order. The engine keeps, for every rule, the ordered set
// of names that match it now, and after a step looks again only at the nodes
// whose multisets the step changed and at the neighbours whose match depends
// on them. Rules A and B take no loop (a middle node whose one input and one
// output are the same node); rules E and F remove those.
//
// Names become dense ids in name order once, and nodes refer to each other
// by slot. When rule A or B merges two nodes, the one with fewer neighbours
// is renamed in its neighbours' multisets, and the other slot carries the
// survivor on under the survivor's name, so a node that keeps absorbing or
// keeps being absorbed does not pay its degree at every step. The test after
// every step keeps a count of multiset entries that name a node no longer in
// the net, updated by each change. Aggregation sets are kept as the history
// of the folds (FoldHistory).
//
// One class in five files, by the lines of the rule table:
//   reduction_engine.cpp           building, the step, the list for the writer
//   reduction_engine_upkeep.cpp    nodes leaving the net, the match sets
//                                  after a step
//   reduction_engine_series.cpp    rules A and B, and their match set
//   reduction_engine_parallel.cpp  rules C and D, and theirs
//   reduction_engine_loops.cpp     rules E and F, and theirs
// The multiset changes that every rule makes are inline, below the class.
#ifndef FOLDWICK_REDUCTION_ENGINE_H_
#define FOLDWICK_REDUCTION_ENGINE_H_

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "foldwick/flat_table.h"
#include "foldwick/fold_history.h"
#include "foldwick/id_set.h"
#include "foldwick/in_memory_net.h"
#include "foldwick/rule_set.h"
#include "foldwick/slot_counts.h"

class ReductionEngine {
 public:
  // Places and transitions; every per-kind array of the engine is indexed
  // by it.
  enum NodeKind { kPlace = 0, kTransition = 1 };
  struct Arc {
    const std::string* to;
    int64_t units;  // every unit of the arcs to `to`, summed
  };

  // Takes over the net held in `net`, which must outlive the engine; no
  // entry may be erased from its aggregation_map meanwhile.
  // REQUIRES: every key of p_map and t_map, and every name in their
  // multisets, is a key of aggregation_map. read_net declares every name
  // before an arc may use it, so the maps it fills always keep this.
  // On consistent maps, as read_net leaves them, the engine applies the
  // instances that the rules scanning the maps would apply. A multiset name
  // that is no key of its map stays a node outside the net, which the test
  // after every step reports.
  explicit ReductionEngine(const NetMaps& net);
  ReductionEngine(const ReductionEngine&) = delete;
  ReductionEngine& operator=(const ReductionEngine&) = delete;

  // Runs steps while the previous step applied a rule and fewer than `steps`
  // steps have run, trying the rules of `rules` in the order A to F. Writes
  // one reduction log line per applied instance to `*log` unless `log` is
  // null. After every step, when a neighbour name is no longer a node of the
  // net, prints "\nNet inconsistent on step N\n".
  void run(RuleSet rules, int32_t steps, std::ostream* log);

  // The reduced net as it stands, for the writer: the places and the
  // transitions left, each kind in name order. The maps stay as they were
  // read.
  size_t size(NodeKind kind) const { return listed_[kind].size(); }
  // The name of the i-th node of `kind`. REQUIRES: i < size(kind).
  const std::string& name(NodeKind kind, size_t i) const {
    return *names_[nodes_[kind][listed_[kind][i]].name];
  }
  // Sets `names` to the aggregation set of the i-th node of `kind`, in name
  // order. It may hold fewer than two names when the node stands for itself
  // alone.
  void aggregation(NodeKind kind, size_t i,
                   std::vector<const std::string*>& names) const;
  // Sets `arcs` to the arcs out of the i-th node of `kind`, one per
  // neighbour, in the name order of the neighbours.
  void outputs(NodeKind kind, size_t i, std::vector<Arc>& arcs) const;

 private:
  static NodeKind other(NodeKind kind) {
    return kind == kPlace ? kTransition : kPlace;
  }

  struct Node {
    SlotCounts inputs;  // slots of nodes of the other kind
    SlotCounts outputs;
    int32_t name;  // name id; -1 once the node has left the net
    int32_t home;  // the name id it was built with
    // Where the match sets hold the node: the name id it was entered under,
    // and for rules A and B the neighbour whose size decides its match.
    int32_t registered = -1;
    int32_t watched = -1;
    // The node of the other kind whose rule A or B match watches this one.
    int32_t watcher = -1;
    uint64_t parallel_key = 0;
    bool series = false;    // in series_ (A, B)
    bool parallel = false;  // in parallel_groups_ (C, D)
    bool loop = false;      // in loops_ (E, F)
    bool dirty = false;     // changed in the current step
  };
  // The shape that every rule's middle node has: in the net, one arc unit
  // in and one out.
  static bool one_in_one_out(const Node& node) {
    return node.name >= 0 && node.inputs.size() == 1 &&
           node.outputs.size() == 1;
  }

  // reduction_engine.cpp: building, the step, the list for the writer.
  class NameIndex;
  void build_nodes(const NetMaps& net, const NameIndex& index);
  bool apply_first_enabled(RuleSet rules, std::ostream* log);
  void write_log_line(std::ostream* log, const char* tag,
                      std::initializer_list<int32_t> names) const;
  // Lists the slots of the nodes in the net, in name order, in listed_.
  void list_nodes();

  // Multiset changes that keep `references_` and `dangling_` up to date.
  // Defined below the class, so that the loops of every rule inline them.
  inline void link(SlotCounts& set, NodeKind key_kind, int32_t slot,
                   int64_t count);
  inline int64_t unlink(SlotCounts& set, NodeKind key_kind, int32_t slot);
  inline void rename(SlotCounts& set, NodeKind key_kind, int32_t from,
                     int32_t to);
  inline void count_entry(NodeKind key_kind, int32_t slot, int delta);
  inline void mark_dirty(NodeKind kind, int32_t slot);

  // reduction_engine_upkeep.cpp: what the rules share.
  // The node leaves the net with whatever its multisets still hold.
  void remove(NodeKind kind, int32_t slot);
  // `slot` goes on under the name of `old_slot`, which leaves the net.
  void take_name(NodeKind kind, int32_t slot, int32_t old_slot);
  // Brings the match sets up to date with the nodes marked dirty.
  void settle();

  // reduction_engine_series.cpp: rules A and B.
  // Rule A folds before it looks for its output place; false when that
  // place is not in the net.
  bool output_place_present();
  void apply_series_places(std::ostream* log);       // A
  void apply_series_transitions(std::ostream* log);  // B
  // Takes the dirty nodes of `kind` out of series_.
  void leave_series(NodeKind kind);
  // Enters the dirty nodes of `kind` that match under `registered`, and
  // looks again at the neighbours whose match depends on them.
  void refresh_series(NodeKind kind);
  void refresh_series_match(NodeKind kind, int32_t slot);
  void unregister_series(NodeKind kind, int32_t slot);

  // reduction_engine_parallel.cpp: rules C and D.
  void apply_parallel(NodeKind kind, std::ostream* log);
  // Takes the dirty nodes of `kind` out of their groups under `registered`,
  // and puts each candidate into the group of its neighbours under its name.
  void refresh_parallel(NodeKind kind);
  void change_group(NodeKind kind, uint64_t key, int32_t name, bool insert);
  int32_t leader_with_partner(NodeKind kind, uint64_t key) const;

  // reduction_engine_loops.cpp: rules E and F.
  void apply_loop(NodeKind kind, std::ostream* log);
  // As refresh_parallel, for loops_.
  void refresh_loops(NodeKind kind);

  std::vector<const std::string*> names_;   // by name id, in name order
  std::array<std::vector<Node>, 2> nodes_;  // by slot
  std::array<std::vector<int32_t>, 2> slot_of_name_;  // -1: no node
  // By slot, apart from the nodes, so that the many updates while building
  // stay in a small array: the entries naming the node, in the multisets of
  // nodes, and whether it has left the net.
  std::array<std::vector<int32_t>, 2> references_;
  std::array<std::vector<uint8_t>, 2> gone_;
  std::array<std::vector<int32_t>, 2> dirty_;
  // Entries of node multisets that name a node no longer in the net.
  int64_t dangling_ = 0;
  // Asking for a set leaves the history as it was.
  mutable FoldHistory history_;
  std::array<std::vector<int32_t>, 2> listed_;

  // The match sets, by name id; index kPlace for the rule scanning p_map.
  std::array<IdSet, 2> series_;  // B, A
  std::array<IdSet, 2> loops_;   // E, F
  // The candidates of C and D that share one input and one output neighbour,
  // by that pair; nearly every group has one member, kept without a set.
  struct ParallelGroup {
    int32_t only = -1;  // the name of the one member, if there is only one
    std::unique_ptr<std::set<int32_t>> members;  // two or more
  };
  std::array<FlatTable<ParallelGroup>, 2> parallel_groups_;
  // The smallest name of each group of two or more.
  std::array<IdSet, 2> parallel_leaders_;  // C, D
};

void ReductionEngine::count_entry(NodeKind key_kind, int32_t slot, int delta) {
  references_[key_kind][slot] += delta;
  if (gone_[key_kind][slot]) dangling_ += delta;
}

void ReductionEngine::link(SlotCounts& set, NodeKind key_kind, int32_t slot,
                           int64_t count) {
  if (set.add(slot, count)) count_entry(key_kind, slot, +1);
}

int64_t ReductionEngine::unlink(SlotCounts& set, NodeKind key_kind,
                                int32_t slot) {
  const int64_t count = set.take(slot);
  if (count > 0) count_entry(key_kind, slot, -1);
  return count;
}

void ReductionEngine::rename(SlotCounts& set, NodeKind key_kind, int32_t from,
                             int32_t to) {
  const int64_t count = unlink(set, key_kind, from);
  if (count > 0) link(set, key_kind, to, count);
}

void ReductionEngine::mark_dirty(NodeKind kind, int32_t slot) {
  Node& node = nodes_[kind][slot];
  if (node.dirty) return;
  node.dirty = true;
  dirty_[kind].push_back(slot);
}

#endif  // FOLDWICK_REDUCTION_ENGINE_H_
