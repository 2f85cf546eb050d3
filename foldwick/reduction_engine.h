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
#ifndef FOLDWICK_REDUCTION_ENGINE_H_
#define FOLDWICK_REDUCTION_ENGINE_H_

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foldwick/flat_table.h"
#include "foldwick/fold_history.h"
#include "foldwick/id_set.h"
#include "foldwick/in_memory_net.h"
#include "foldwick/reduced_net.h"
#include "foldwick/slot_counts.h"

class ReductionEngine : public ReducedNet {
 public:
  // Takes over the net held in `net`, which must outlive the engine; no
  // entry may be erased from its aggregation_map meanwhile. The engine gives
  // the results of the rules scanning the maps on every net that keeps the
  // invariants of the in-memory net, as read_net leaves it. On other maps it
  // still tests the net after every step, but a rule's inserting lookup of a
  // name that is no key creates no entry.
  explicit ReductionEngine(const NetMaps& net);
  ReductionEngine(const ReductionEngine&) = delete;
  ReductionEngine& operator=(const ReductionEngine&) = delete;

  // Runs steps while the previous step applied a rule and fewer than `steps`
  // steps have run, trying the rules that `rule_enabled` (A to F) enables.
  // Writes one reduction log line per applied instance to `*log` unless
  // `log` is null. After every step, when a neighbour name is no longer a
  // node of the net, prints "\nNet inconsistent on step N\n".
  void run(const std::array<bool, 6>& rule_enabled, int32_t steps,
           std::ostream* log);

  // The reduced net as it stands, for the writer; the maps stay as they were
  // read.
  size_t size(Kind kind) const override { return listed_[kind].size(); }
  const std::string& name(Kind kind, size_t i) const override {
    return *names_[nodes_[kind][listed_[kind][i]].name];
  }
  void aggregation(Kind kind, size_t i,
                   std::vector<const std::string*>& names) const override;
  void outputs(Kind kind, size_t i, std::vector<Arc>& arcs) const override;

  // Writes the reduced net into `net`, the maps the engine was built from:
  // p_map and t_map as the rules left them, and the aggregation set of every
  // name that still names a node of the net. The sets of the other names
  // are left as they were: nothing reads them once the reduction is over.
  void store(const NetMaps& net);

  // The aggregation set of a declared name as it stands, in name order.
  std::vector<std::string> aggregation_set(const std::string& name) const;

 private:
  enum NodeKind { kPlace = 0, kTransition = 1 };
  static int other(int kind) { return 1 - kind; }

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
    bool changed = false;   // changed since it was built
  };

  void index_names();
  // The id of `name`; -1 when names_ does not hold it.
  int32_t id_of(const std::string& name);
  // Builds the nodes of `net`. Returns false, after adding them to
  // `undeclared`, when names_ lacks names of `net`.
  bool build_nodes(const NetMaps& net, std::set<std::string>& undeclared);
  bool output_place_present();
  bool apply_first_enabled(const std::array<bool, 6>& rule_enabled,
                           std::ostream* log);
  void apply_series_places(std::ostream* log);       // A
  void apply_series_transitions(std::ostream* log);  // B
  void apply_parallel(int kind, std::ostream* log);  // C, D
  void apply_loop(int kind, std::ostream* log);      // E, F
  void write_log_line(std::ostream* log, const char* tag,
                      std::initializer_list<int32_t> names) const;

  // Multiset changes that keep `references_` and `dangling_` up to date.
  void link(SlotCounts& set, int key_kind, int32_t slot, int64_t count);
  int64_t unlink(SlotCounts& set, int key_kind, int32_t slot);
  void rename(SlotCounts& set, int key_kind, int32_t from, int32_t to);
  void count_entry(int key_kind, int32_t slot, int delta);
  // The node leaves the net with whatever its multisets still hold.
  void remove(int kind, int32_t slot);
  // `slot` goes on under the name of `old_slot`, which leaves the net.
  void take_name(int kind, int32_t slot, int32_t old_slot);
  void mark_dirty(int kind, int32_t slot);

  // Brings the match sets up to date with the nodes marked dirty.
  void settle();
  void refresh_own(int kind, int32_t slot);
  void refresh_series(int kind, int32_t slot);
  void unregister_series(int kind, int32_t slot);
  void change_group(int kind, uint64_t key, int32_t name, bool insert);
  int32_t leader_with_partner(int kind, uint64_t key);

  void store_side(int kind, NodeMap& map);
  // The entries of `counts`, which name nodes of `key_kind`, as (name id,
  // count) in name order.
  std::vector<std::pair<int32_t, int64_t>> by_name(
      int key_kind, const SlotCounts& counts) const;
  // Lists the slots of the nodes in the net, in name order, in listed_.
  void list_nodes();

  std::vector<const std::string*> names_;  // by name id, in name order
  // Names that the aggregation map of the net does not hold.
  std::deque<std::string> undeclared_names_;
  std::array<std::vector<Node>, 2> nodes_;            // by slot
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

  // Name ids by the hash of the name, with the bytes to compare; names whose
  // hash an earlier name has already are held in the second table.
  struct HashedName {
    const char* bytes = nullptr;
    size_t size = 0;
    int32_t id = -1;
  };
  FlatTable<HashedName> id_by_hash_;
  std::unordered_map<std::string_view, int32_t> id_by_name_;
};

#endif  // FOLDWICK_REDUCTION_ENGINE_H_
