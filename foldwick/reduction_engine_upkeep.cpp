// What every rule shares besides the multiset changes: nodes leaving the
// net, and bringing the match sets up to date after a step.
#include "foldwick/reduction_engine.h"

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

void ReductionEngine::settle() {
  for (NodeKind kind : {kPlace, kTransition}) {
    // Each set holds a node under the name it was entered with, which rule A
    // or B may have given to another slot since; it leaves every set under
    // that name before it is entered under the one it has now.
    leave_series(kind);
    refresh_parallel(kind);
    refresh_loops(kind);
    for (int32_t slot : dirty_[kind]) {
      Node& node = nodes_[kind][slot];
      node.registered = node.name;
      node.dirty = false;
    }
  }
  // Rule A or B may match anew only once no dirty node holds a series match
  // under its former name.
  for (NodeKind kind : {kPlace, kTransition}) refresh_series(kind);
  for (NodeKind kind : {kPlace, kTransition}) dirty_[kind].clear();
}
