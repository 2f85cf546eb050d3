// What every rule shares: the multiset changes that keep the consistency
// count, nodes leaving the net, and bringing the match sets up to date after
// a step.
#include "foldwick/reduction_engine.h"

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

void ReductionEngine::remove(NodeKind kind, int32_t slot) {
  Node& node = nodes_[kind][slot];
  for (const auto& in : node.inputs.entries())
    count_entry(other(kind), in.slot, -1);
  for (const auto& out : node.outputs.entries())
    count_entry(other(kind), out.slot, -1);
  node.inputs.clear();
  node.outputs.clear();
  if (slot_of_name_[kind][node.name] == slot)
    slot_of_name_[kind][node.name] = -1;
  node.name = -1;
  gone_[kind][slot] = 1;
  dangling_ += references_[kind][slot];
  mark_dirty(kind, slot);
}

void ReductionEngine::take_name(NodeKind kind, int32_t slot, int32_t old_slot) {
  Node& node = nodes_[kind][slot];
  slot_of_name_[kind][node.name] = -1;
  node.name = nodes_[kind][old_slot].name;
  slot_of_name_[kind][node.name] = slot;
  mark_dirty(kind, slot);
  remove(kind, old_slot);
}

void ReductionEngine::mark_dirty(NodeKind kind, int32_t slot) {
  Node& node = nodes_[kind][slot];
  if (node.dirty) return;
  node.dirty = true;
  dirty_[kind].push_back(slot);
}

void ReductionEngine::settle() {
  for (NodeKind kind : {kPlace, kTransition})
    for (int32_t slot : dirty_[kind]) refresh_own(kind, slot);
  // A match of rule A or B also depends on one neighbour's size: a node that
  // changed may start or end the match of the node that watches it, or of
  // the one neighbour that could watch it now.
  for (NodeKind kind : {kPlace, kTransition}) {
    for (int32_t slot : dirty_[kind]) {
      refresh_series(kind, slot);
      const Node& node = nodes_[kind][slot];
      if (node.watcher >= 0) refresh_series(other(kind), node.watcher);
      const SlotCounts& watched_side =
          kind == kPlace ? node.outputs : node.inputs;
      if (node.name >= 0 && watched_side.size() == 1)
        refresh_series(other(kind), watched_side.any_slot());
    }
  }
  for (NodeKind kind : {kPlace, kTransition}) {
    for (int32_t slot : dirty_[kind]) nodes_[kind][slot].dirty = false;
    dirty_[kind].clear();
  }
}

// The sets of rules C to F depend on the node alone. Each leaves it under
// the name it was entered with, which rule A or B may have given to another
// slot since, and enters it under the name it has now.
void ReductionEngine::refresh_own(NodeKind kind, int32_t slot) {
  unregister_series(kind, slot);
  Node& node = nodes_[kind][slot];
  refresh_parallel(kind, node);
  refresh_loop(kind, node);
  node.registered = node.name;
}
