// Rules A and B, series places and series transitions: a middle node with
// one arc unit in and one out, whose one neighbour on the far side has it as
// its only arc there. The survivor takes over the far neighbour's arcs.
#include <iostream>

#include "foldwick/reduction_engine.h"

// Rule A folds before it finds pj in p_map; when pj is missing it keeps the
// folds, says so and lets the rules after it try.
bool ReductionEngine::output_place_present() {
  const Node& t =
      nodes_[kTransition]
            [slot_of_name_[kTransition][series_[kTransition].first()]];
  const Node& pj = nodes_[kPlace][t.outputs.any_slot()];
  if (pj.name >= 0) return true;
  const int32_t pi = nodes_[kPlace][t.inputs.any_slot()].name;
  history_.fold(pi, pj.home);
  history_.fold(pi, t.name);
  std::cout << "\n missing place_j!\n";
  return false;
}

// Rule A: pi -> t -> pj, t the only output of pi; pi absorbs pj and t.
void ReductionEngine::apply_series_places(std::ostream* log) {
  auto& places = nodes_[kPlace];
  const int32_t t = slot_of_name_[kTransition][series_[kTransition].first()];
  const int32_t a = nodes_[kTransition][t].inputs.any_slot();
  const int32_t b = nodes_[kTransition][t].outputs.any_slot();
  const int32_t pi = places[a].name;
  const int32_t t_name = nodes_[kTransition][t].name;
  const int32_t pj = places[b].name;
  history_.fold(pi, pj);
  history_.fold(pi, t_name);

  Node& na = places[a];
  Node& nb = places[b];
  // The survivor has pj's outputs and both inputs, so either slot can carry
  // it on. The smaller side is the one whose neighbours get renamed: a place
  // that keeps absorbing, or keeps being absorbed, then costs its degree
  // once, not at every step.
  if (nb.inputs.distinct() + nb.outputs.distinct() <= na.inputs.distinct()) {
    unlink(na.outputs, kTransition, t);
    na.outputs.swap(nb.outputs);
    for (const auto& out : na.outputs.entries()) {
      rename(nodes_[kTransition][out.slot].inputs, kPlace, b, a);
      mark_dirty(kTransition, out.slot);
    }
    unlink(nb.inputs, kTransition, t);
    for (const auto& in : nb.inputs.entries()) {
      link(na.inputs, kTransition, in.slot, in.count);
      rename(nodes_[kTransition][in.slot].outputs, kPlace, b, a);
      mark_dirty(kTransition, in.slot);
    }
    mark_dirty(kPlace, a);
    remove(kPlace, b);
  } else {
    unlink(nb.inputs, kTransition, t);
    for (const auto& in : na.inputs.entries()) {
      link(nb.inputs, kTransition, in.slot, in.count);
      rename(nodes_[kTransition][in.slot].outputs, kPlace, a, b);
      mark_dirty(kTransition, in.slot);
    }
    take_name(kPlace, b, a);
  }
  remove(kTransition, t);
  write_log_line(log, "A:", {pi, t_name, pj});
}

// Rule B: ti -> p -> tj, p the only input of tj; ti absorbs p and tj.
void ReductionEngine::apply_series_transitions(std::ostream* log) {
  auto& transitions = nodes_[kTransition];
  const int32_t p = slot_of_name_[kPlace][series_[kPlace].first()];
  const int32_t c = nodes_[kPlace][p].inputs.any_slot();
  const int32_t d = nodes_[kPlace][p].outputs.any_slot();
  const int32_t ti = transitions[c].name;
  const int32_t p_name = nodes_[kPlace][p].name;
  const int32_t tj = transitions[d].name;
  history_.fold(ti, p_name);
  history_.fold(ti, tj);

  Node& nc = transitions[c];
  Node& nd = transitions[d];
  unlink(nc.outputs, kPlace, p);
  unlink(nd.inputs, kPlace, p);
  // As in rule A, the smaller side's neighbours are renamed.
  if (nd.outputs.distinct() <= nc.inputs.distinct() + nc.outputs.distinct()) {
    for (const auto& out : nd.outputs.entries()) {
      link(nc.outputs, kPlace, out.slot, out.count);
      rename(nodes_[kPlace][out.slot].inputs, kTransition, d, c);
      mark_dirty(kPlace, out.slot);
    }
    mark_dirty(kTransition, c);
    remove(kTransition, d);
  } else {
    nd.inputs.swap(nc.inputs);
    for (const auto& in : nd.inputs.entries()) {
      rename(nodes_[kPlace][in.slot].outputs, kTransition, c, d);
      mark_dirty(kPlace, in.slot);
    }
    for (const auto& out : nc.outputs.entries()) {
      link(nd.outputs, kPlace, out.slot, out.count);
      rename(nodes_[kPlace][out.slot].inputs, kTransition, c, d);
      mark_dirty(kPlace, out.slot);
    }
    take_name(kTransition, d, c);
  }
  remove(kPlace, p);
  write_log_line(log, "B:", {ti, p_name, tj});
}

void ReductionEngine::leave_series(NodeKind kind) {
  for (int32_t slot : dirty_[kind]) unregister_series(kind, slot);
}

// A match of rule A or B also depends on one neighbour's size: a node that
// changed may start or end the match of the node that watches it, or of the
// one neighbour that could watch it now.
void ReductionEngine::refresh_series(NodeKind kind) {
  for (int32_t slot : dirty_[kind]) {
    refresh_series_match(kind, slot);
    const Node& node = nodes_[kind][slot];
    if (node.watcher >= 0) refresh_series_match(other(kind), node.watcher);
    const SlotCounts& watched_side =
        kind == kPlace ? node.outputs : node.inputs;
    if (node.name >= 0 && watched_side.size() == 1)
      refresh_series_match(other(kind), watched_side.any_slot());
  }
}

void ReductionEngine::unregister_series(NodeKind kind, int32_t slot) {
  Node& node = nodes_[kind][slot];
  if (!node.series) return;
  series_[kind].erase(node.registered);
  Node& watched = nodes_[other(kind)][node.watched];
  if (watched.watcher == slot) watched.watcher = -1;
  node.series = false;
}

// Rule A matches a transition t: one input unit from pi, one output unit to
// pj != pi, and t is the only output of pi. Rule B matches a place p: one
// input unit from ti, one output unit to tj != ti, and p is the only input
// of tj.
void ReductionEngine::refresh_series_match(NodeKind kind, int32_t slot) {
  unregister_series(kind, slot);
  Node& node = nodes_[kind][slot];
  if (!one_in_one_out(node)) return;
  const int32_t in = node.inputs.any_slot();
  const int32_t out = node.outputs.any_slot();
  if (in == out) return;
  const int32_t watched = kind == kTransition ? in : out;
  Node& neighbour = nodes_[other(kind)][watched];
  // The survivor must be in the net to take anything over.
  if (kind == kPlace && nodes_[kTransition][in].name < 0) return;
  const SlotCounts& decisive =
      kind == kTransition ? neighbour.outputs : neighbour.inputs;
  if (decisive.size() != 1) return;
  series_[kind].insert(node.registered);
  node.series = true;
  node.watched = watched;
  neighbour.watcher = slot;
}
