#include "foldwick/reduction_engine.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <unordered_map>

namespace {

// The key of a name in id_by_hash_.
uint64_t hash_key(std::string_view name) {
  const uint64_t hash = std::hash<std::string_view>()(name);
  return hash == ~uint64_t{0} ? hash - 1 : hash;
}

uint64_t pair_key(int32_t input, int32_t output) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(input)) << 32) |
         static_cast<uint32_t>(output);
}

}  // namespace

ReductionEngine::ReductionEngine(const NetMaps& net)
    : history_(0),
      series_{IdSet(0), IdSet(0)},
      loops_{IdSet(0), IdSet(0)},
      parallel_leaders_{IdSet(0), IdSet(0)} {
  // Every name of a net that read_net built is declared, so the aggregation
  // map lists them all, already in name order: its positions are the ids,
  // and comparing ids compares names.
  names_.reserve(net.aggregation_map.size());
  for (const auto& entry : net.aggregation_map) names_.push_back(&entry.first);
  index_names();
  std::set<std::string> undeclared;
  if (!build_nodes(net, undeclared)) {
    // Maps that do not keep the invariants: the names are merged into one
    // order, the ones without an aggregation entry held by the engine.
    for (const std::string& name : undeclared)
      undeclared_names_.push_back(name);
    std::vector<const std::string*> extra;
    for (const std::string& name : undeclared_names_) extra.push_back(&name);
    std::vector<const std::string*> merged(names_.size() + extra.size());
    std::merge(names_.begin(), names_.end(), extra.begin(), extra.end(),
               merged.begin(), [](const std::string* a, const std::string* b) {
                 return *a < *b;
               });
    names_.swap(merged);
    index_names();
    build_nodes(net, undeclared);
  }

  const int32_t name_count = static_cast<int32_t>(names_.size());
  history_ = FoldHistory(name_count);
  for (int kind : {kPlace, kTransition}) {
    series_[kind] = IdSet(name_count);
    // Nearly every node of a sparse net has one input and one output.
    parallel_groups_[kind] = FlatTable<ParallelGroup>(nodes_[kind].size());
    loops_[kind] = IdSet(name_count);
    parallel_leaders_[kind] = IdSet(name_count);
    dirty_[kind].reserve(nodes_[kind].size());
    for (int32_t slot = 0; slot < static_cast<int32_t>(nodes_[kind].size());
         ++slot) {
      nodes_[kind][slot].dirty = true;
      dirty_[kind].push_back(slot);
    }
  }
  settle();
  list_nodes();
}

void ReductionEngine::index_names() {
  id_by_hash_ = FlatTable<HashedName>(names_.size());
  id_by_name_.clear();
  for (size_t id = 0; id < names_.size(); ++id) {
    const std::string& name = *names_[id];
    HashedName& first = id_by_hash_[hash_key(name)];
    if (first.id < 0)
      first = {name.data(), name.size(), static_cast<int32_t>(id)};
    else
      id_by_name_.emplace(name, static_cast<int32_t>(id));
  }
}

bool ReductionEngine::build_nodes(const NetMaps& net,
                                  std::set<std::string>& undeclared) {
  const NodeMap* maps[2] = {&net.p_map, &net.t_map};
  dangling_ = 0;
  for (int kind : {kPlace, kTransition}) {
    slot_of_name_[kind].assign(names_.size(), -1);
    nodes_[kind].clear();
    nodes_[kind].resize(maps[kind]->size());
    references_[kind].assign(maps[kind]->size(), 0);
    gone_[kind].assign(maps[kind]->size(), 0);
    int32_t slot = 0;
    for (const auto& entry : *maps[kind]) {
      const int32_t id = id_of(entry.first);
      if (id < 0) undeclared.insert(entry.first);
      nodes_[kind][slot].name = nodes_[kind][slot].home = id;
      if (id >= 0) slot_of_name_[kind][id] = slot;
      ++slot;
    }
  }
  for (int kind : {kPlace, kTransition}) {
    const int side = other(kind);
    // A neighbour that is no key of its map gets a slot that is not in the
    // net, so that the consistency test sees the name missing.
    auto add = [&](SlotCounts& set, const std::string& name, int64_t count) {
      const int32_t id = id_of(name);
      if (id < 0) {
        undeclared.insert(name);
        return;
      }
      int32_t slot = slot_of_name_[side][id];
      if (slot < 0) {
        Node missing;
        missing.name = -1;
        missing.home = id;
        nodes_[side].push_back(std::move(missing));
        references_[side].push_back(0);
        gone_[side].push_back(1);
        slot = static_cast<int32_t>(nodes_[side].size() - 1);
      }
      link(set, side, slot, count);
    };
    int32_t slot = 0;
    for (const auto& entry : *maps[kind]) {
      Node& node = nodes_[kind][slot++];
      for (const auto& in : entry.second.inputs.counts())
        add(node.inputs, in.first, in.second);
      for (const auto& out : entry.second.outputs.counts())
        add(node.outputs, out.first, out.second);
    }
  }
  return undeclared.empty();
}

int32_t ReductionEngine::id_of(const std::string& name) {
  const HashedName* first = id_by_hash_.find(hash_key(name));
  if (first == nullptr) return -1;
  if (std::string_view(first->bytes, first->size) == name) return first->id;
  auto found = id_by_name_.find(name);
  return found == id_by_name_.end() ? -1 : found->second;
}

void ReductionEngine::run(const std::array<bool, 6>& rule_enabled,
                          int32_t steps, std::ostream* log) {
  bool progress = true;
  for (int32_t step = 0; progress && step < steps; ++step) {
    progress = apply_first_enabled(rule_enabled, log);
    if (dangling_ != 0)
      std::cout << "\nNet inconsistent on step " << step << "\n";
  }
  list_nodes();
}

void ReductionEngine::list_nodes() {
  for (int kind : {kPlace, kTransition}) {
    listed_[kind].clear();
    for (int32_t slot : slot_of_name_[kind])
      if (slot >= 0) listed_[kind].push_back(slot);
  }
}

void ReductionEngine::aggregation(
    Kind kind, size_t i, std::vector<const std::string*>& names) const {
  names.clear();
  const int32_t name = nodes_[kind][listed_[kind][i]].name;
  if (!history_.has_folds(name)) return;
  for (int32_t member : history_.members(name)) names.push_back(names_[member]);
}

void ReductionEngine::outputs(Kind kind, size_t i,
                              std::vector<Arc>& arcs) const {
  arcs.clear();
  for (const auto& entry :
       by_name(other(kind), nodes_[kind][listed_[kind][i]].outputs))
    arcs.push_back({names_[entry.first], entry.second});
}

std::vector<std::pair<int32_t, int64_t>> ReductionEngine::by_name(
    int key_kind, const SlotCounts& counts) const {
  std::vector<std::pair<int32_t, int64_t>> named;
  named.reserve(counts.distinct());
  for (const auto& entry : counts.entries()) {
    const Node& neighbour = nodes_[key_kind][entry.slot];
    // Only maps that broke the invariants name a node not in the net.
    named.emplace_back(neighbour.name >= 0 ? neighbour.name : neighbour.home,
                       entry.count);
  }
  std::sort(named.begin(), named.end());
  return named;
}

bool ReductionEngine::apply_first_enabled(
    const std::array<bool, 6>& rule_enabled, std::ostream* log) {
  if (rule_enabled[0] && !series_[kTransition].empty() &&
      output_place_present()) {
    apply_series_places(log);
  } else if (rule_enabled[1] && !series_[kPlace].empty()) {
    apply_series_transitions(log);
  } else if (rule_enabled[2] && !parallel_leaders_[kPlace].empty()) {
    apply_parallel(kPlace, log);
  } else if (rule_enabled[3] && !parallel_leaders_[kTransition].empty()) {
    apply_parallel(kTransition, log);
  } else if (rule_enabled[4] && !loops_[kPlace].empty()) {
    apply_loop(kPlace, log);
  } else if (rule_enabled[5] && !loops_[kTransition].empty()) {
    apply_loop(kTransition, log);
  } else {
    return false;
  }
  settle();
  return true;
}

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

// Rules C and D: the first leader of a group of parallel nodes absorbs the
// next member of its group.
void ReductionEngine::apply_parallel(int kind, std::ostream* log) {
  const int side = other(kind);
  const int32_t survivor = parallel_leaders_[kind].first();
  const Node& kept = nodes_[kind][slot_of_name_[kind][survivor]];
  const int32_t absorbed = *std::next(
      parallel_groups_[kind].find(kept.parallel_key)->members->begin());
  const int32_t slot = slot_of_name_[kind][absorbed];
  const int32_t in = kept.inputs.any_slot();
  const int32_t out = kept.outputs.any_slot();
  const int32_t in_name = nodes_[side][in].name;
  const int32_t out_name = nodes_[side][out].name;
  history_.fold(survivor, absorbed);
  unlink(nodes_[side][in].outputs, kind, slot);
  unlink(nodes_[side][out].inputs, kind, slot);
  mark_dirty(side, in);
  mark_dirty(side, out);
  remove(kind, slot);
  write_log_line(log, kind == kPlace ? "C:" : "D:",
                 {in_name, survivor, absorbed, out_name});
}

// Rules E and F: the first node whose only arcs are one unit from a neighbour
// and one back is folded into that neighbour.
void ReductionEngine::apply_loop(int kind, std::ostream* log) {
  const int side = other(kind);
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

void ReductionEngine::write_log_line(
    std::ostream* log, const char* tag,
    std::initializer_list<int32_t> names) const {
  if (log == nullptr) return;
  *log << tag;
  const char* separator = "";
  for (int32_t name : names) {
    *log << separator << *names_[name];
    separator = ",";
  }
  *log << " reduced\n";
}

void ReductionEngine::count_entry(int key_kind, int32_t slot, int delta) {
  references_[key_kind][slot] += delta;
  if (gone_[key_kind][slot]) dangling_ += delta;
}

void ReductionEngine::link(SlotCounts& set, int key_kind, int32_t slot,
                           int64_t count) {
  if (set.add(slot, count)) count_entry(key_kind, slot, +1);
}

int64_t ReductionEngine::unlink(SlotCounts& set, int key_kind, int32_t slot) {
  const int64_t count = set.take(slot);
  if (count > 0) count_entry(key_kind, slot, -1);
  return count;
}

void ReductionEngine::rename(SlotCounts& set, int key_kind, int32_t from,
                             int32_t to) {
  const int64_t count = unlink(set, key_kind, from);
  if (count > 0) link(set, key_kind, to, count);
}

void ReductionEngine::remove(int kind, int32_t slot) {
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

void ReductionEngine::take_name(int kind, int32_t slot, int32_t old_slot) {
  Node& node = nodes_[kind][slot];
  slot_of_name_[kind][node.name] = -1;
  node.name = nodes_[kind][old_slot].name;
  slot_of_name_[kind][node.name] = slot;
  mark_dirty(kind, slot);
  remove(kind, old_slot);
}

void ReductionEngine::mark_dirty(int kind, int32_t slot) {
  Node& node = nodes_[kind][slot];
  node.changed = true;
  if (node.dirty) return;
  node.dirty = true;
  dirty_[kind].push_back(slot);
}

void ReductionEngine::settle() {
  for (int kind : {kPlace, kTransition})
    for (int32_t slot : dirty_[kind]) refresh_own(kind, slot);
  // A match of rule A or B also depends on one neighbour's size: a node that
  // changed may start or end the match of the node that watches it, or of
  // the one neighbour that could watch it now.
  for (int kind : {kPlace, kTransition}) {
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
  for (int kind : {kPlace, kTransition}) {
    for (int32_t slot : dirty_[kind]) nodes_[kind][slot].dirty = false;
    dirty_[kind].clear();
  }
}

void ReductionEngine::refresh_own(int kind, int32_t slot) {
  Node& node = nodes_[kind][slot];
  unregister_series(kind, slot);
  if (node.parallel) {
    change_group(kind, node.parallel_key, node.registered, false);
    node.parallel = false;
  }
  if (node.loop) {
    loops_[kind].erase(node.registered);
    node.loop = false;
  }
  node.registered = node.name;
  if (node.name < 0 || node.inputs.size() != 1 || node.outputs.size() != 1)
    return;
  const int32_t in = node.inputs.any_slot();
  const int32_t out = node.outputs.any_slot();
  node.parallel_key = pair_key(in, out);
  change_group(kind, node.parallel_key, node.name, true);
  node.parallel = true;
  if (in == out) {
    loops_[kind].insert(node.name);
    node.loop = true;
  }
}

void ReductionEngine::unregister_series(int kind, int32_t slot) {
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
void ReductionEngine::refresh_series(int kind, int32_t slot) {
  unregister_series(kind, slot);
  Node& node = nodes_[kind][slot];
  if (node.name < 0 || node.inputs.size() != 1 || node.outputs.size() != 1)
    return;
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

int32_t ReductionEngine::leader_with_partner(int kind, uint64_t key) {
  const ParallelGroup* group = parallel_groups_[kind].find(key);
  return group != nullptr && group->members ? *group->members->begin() : -1;
}

void ReductionEngine::change_group(int kind, uint64_t key, int32_t name,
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
    ParallelGroup& group = *parallel_groups_[kind].find(key);
    if (group.members) {
      group.members->erase(name);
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

void ReductionEngine::store(const NetMaps& net) {
  // The sets first: dropping the entries of removed nodes frees many small
  // blocks, and the allocator sorts them out at the next large request.
  for (int32_t name = 0; name < static_cast<int32_t>(names_.size()); ++name) {
    if (!history_.has_folds(name)) continue;
    if (slot_of_name_[kPlace][name] < 0 && slot_of_name_[kTransition][name] < 0)
      continue;
    std::set<std::string>& set = net.aggregation_map[*names_[name]];
    set.clear();
    for (int32_t member : history_.members(name))
      set.emplace_hint(set.end(), *names_[member]);
  }
  store_side(kPlace, net.p_map);
  store_side(kTransition, net.t_map);
}

void ReductionEngine::store_side(int kind, NodeMap& map) {
  const int side = other(kind);
  auto& nodes = nodes_[kind];
  auto to_multiset = [&](const SlotCounts& counts) {
    NameMultiset multiset;
    for (const auto& entry : by_name(side, counts))
      multiset.insert(*names_[entry.first], entry.second);
    return multiset;
  };
  // A node whose neighbour now carries another name must be written again,
  // although its own multisets did not change.
  auto names_a_renamed_node = [&](const SlotCounts& counts) {
    for (const auto& entry : counts.entries()) {
      const Node& neighbour = nodes_[side][entry.slot];
      if (neighbour.name != neighbour.home) return true;
    }
    return false;
  };

  auto update = [&](NodeArcs& arcs, const Node& node, int32_t home_slot,
                    int32_t slot) {
    if (slot != home_slot || node.changed ||
        names_a_renamed_node(node.inputs) ||
        names_a_renamed_node(node.outputs)) {
      arcs.inputs = to_multiset(node.inputs);
      arcs.outputs = to_multiset(node.outputs);
    }
  };

  // Slot i was built from the i-th entry of the map. Erasing an entry costs
  // more than dropping it with its whole map, so when most entries go, the
  // ones that stay move to a new map.
  size_t staying = 0;
  for (int32_t slot : slot_of_name_[kind]) staying += slot >= 0;
  const bool move_staying = staying < map.size() / 2;
  NodeMap kept;
  int32_t home_slot = 0;
  for (auto entry = map.begin(); entry != map.end(); ++home_slot) {
    auto current = entry++;
    const int32_t slot = slot_of_name_[kind][nodes[home_slot].home];
    if (slot < 0) {
      if (!move_staying) map.erase(current);
      continue;
    }
    update(current->second, nodes[slot], home_slot, slot);
    if (move_staying) kept.insert(kept.end(), map.extract(current));
  }
  if (move_staying) map.swap(kept);
}

std::vector<std::string> ReductionEngine::aggregation_set(
    const std::string& name) const {
  auto found = std::lower_bound(
      names_.begin(), names_.end(), name,
      [](const std::string* a, const std::string& b) { return *a < b; });
  std::vector<std::string> set;
  for (int32_t member :
       history_.members(static_cast<int32_t>(found - names_.begin())))
    set.push_back(*names_[member]);
  return set;
}
