// Rules E and F, self-loops: a node whose only arcs are one unit from a
// neighbour and one unit back to it is folded into that neighbour.
#include "foldwick/reduction_engine.h"

void ReductionEngine::apply_loop(NodeKind kind, std::ostream* log) {
  const NodeKind side = other(kind);
  const int32_t absorbed = loops_[kind].first();
  const int32_t slot = slot_of_name_[kind][absorbed];
  const int32_t neighbour = nodes_[kind][slot].inputs.any_slot();
  const int32_t survivor = nodes_[side][neighbour].name;
  history_.fold(survivor, absorbed);
  unlink(nodes_[side][neighbour].outputs, kind, slot);
  unlink(nodes_[side][neighbour].inputs, kind, slot);
  mark_dirty(side, neighbour);
  remove(kind, slot);
  // Both lines name the transition first; rule F's carries rule D's tag.
  if (kind == kPlace)
    write_log_line(log, "E:", {survivor, absorbed});
  else
    write_log_line(log, "D:", {absorbed, survivor});
}

void ReductionEngine::refresh_loops(NodeKind kind) {
  for (int32_t slot : dirty_[kind]) {
    Node& node = nodes_[kind][slot];
    if (node.loop) {
      loops_[kind].erase(node.registered);
      node.loop = false;
    }
    if (!one_in_one_out(node) ||
        node.inputs.any_slot() != node.outputs.any_slot())
      continue;
    loops_[kind].insert(node.name);
    node.loop = true;
  }
}
