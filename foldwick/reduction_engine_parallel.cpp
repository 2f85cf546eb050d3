// Rules C and D, parallel places and parallel transitions: nodes with one
// arc unit in and one out, between the same two neighbours. They are grouped
// by that pair; the smallest name of each group of two or more leads it.
#include <iterator>

#include "foldwick/reduction_engine.h"

namespace {

// The input slot fills the high half and the output slot the low half, so the key depends on
// direction: input 2 with output 3 gives 0x200000003, input 3 with output 2 gives 0x300000002. The
// casts through uint32_t keep a sign bit from spreading into the other half.
uint64_t pair_key(int32_t input, int32_t output) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(input)) << 32) |
         static_cast<uint32_t>(output);
}

}  // namespace

// The first leader absorbs the next member of its group.
void ReductionEngine::apply_parallel(NodeKind kind, std::ostream* log) {
  const NodeKind side = other(kind);
  const int32_t survivor = parallel_leaders_[kind].first();
  const Node& kept = nodes_[kind][slot_of_name_[kind][survivor]];
  // The set is ordered and starts with the leader itself, so the next member is the second
  // smallest name: in {3, 7, 9}, 3 absorbs 7. A leader's group always has at least two members, so
  // this step stays inside the set.
  const int32_t absorbed = *std::next(
      parallel_groups_[kind].find(kept.parallel_key)->members->begin());
  const int32_t slot = slot_of_name_[kind][absorbed];
  // Equal keys mean equal neighbours, so the survivor's slots serve for the absorbed node too and
  // stay readable after remove() clears that node.
  const int32_t in = kept.inputs.any_slot();
  const int32_t out = kept.outputs.any_slot();
  const int32_t in_name = nodes_[side][in].name;
  const int32_t out_name = nodes_[side][out].name;
  history_.fold(survivor, absorbed);
  unlink(nodes_[side][in].outputs, kind, slot);
  unlink(nodes_[side][out].inputs, kind, slot);
  // Each neighbour has lost an arc and may match differently now. The survivor's own arcs are
  // unchanged; the group shrinks when refresh_parallel() handles the absorbed slot, which remove()
  // marks dirty.
  mark_dirty(side, in);
  mark_dirty(side, out);
  remove(kind, slot);
  write_log_line(log, kind == kPlace ? "C:" : "D:",
                 {in_name, survivor, absorbed, out_name});
}

void ReductionEngine::refresh_parallel(NodeKind kind) {
  for (int32_t slot : dirty_[kind]) {
    Node& node = nodes_[kind][slot];
    if (node.parallel) {
      // The node leaves under the key and name it was entered with, since its neighbours or its
      // name may have changed; settle() updates registered only afterwards.
      change_group(kind, node.parallel_key, node.registered, false);
      node.parallel = false;
    }
    if (!one_in_one_out(node)) continue;
    node.parallel_key =
        pair_key(node.inputs.any_slot(), node.outputs.any_slot());
    change_group(kind, node.parallel_key, node.name, true);
    node.parallel = true;
  }
}

// Returns -1 for an unknown key and for a group of one, which has nothing to fold.
int32_t ReductionEngine::leader_with_partner(NodeKind kind,
                                             uint64_t key) const {
  const ParallelGroup* group = parallel_groups_[kind].find(key);
  return group != nullptr && group->members ? *group->members->begin() : -1;
}

// Keeps parallel_leaders_ in step by comparing the leader before and after the change. Adding 3 to
// a lone 5 turns -1 into 3, so 3 is entered; removing 3 from {3, 5, 9} replaces it with 5.
void ReductionEngine::change_group(NodeKind kind, uint64_t key, int32_t name,
                                   bool insert) {
  const int32_t before = leader_with_partner(kind, key);
  if (insert) {
    ParallelGroup& group = parallel_groups_[kind][key];
    if (!group.members && group.only < 0) {
      group.only = name;
    } else {
      if (!group.members) {
        group.members = std::make_unique<std::set<int32_t>>();
        group.members->insert(group.only);
        group.only = -1;
      }
      group.members->insert(name);
    }
  } else {
    // The key must be present, which the node's parallel flag ensures.
    ParallelGroup& group = *parallel_groups_[kind].find(key);
    if (group.members) {
      group.members->erase(name);
      // Back at one member, the name returns to only and the set is freed, so a set exists just
      // for groups of two or more.
      if (group.members->size() == 1) {
        group.only = *group.members->begin();
        group.members.reset();
      }
    } else {
      parallel_groups_[kind].erase(key);
    }
  }
  const int32_t after = leader_with_partner(kind, key);
  if (before == after) return;
  if (before >= 0) parallel_leaders_[kind].erase(before);
  if (after >= 0) parallel_leaders_[kind].insert(after);
}
