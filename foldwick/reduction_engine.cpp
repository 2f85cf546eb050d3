// Building the nodes from the maps, the step that picks the rule, and the
// list of the reduced net for the writer.
#include "foldwick/reduction_engine.h"

#include <algorithm>
#include <iostream>
#include <string_view>
#include <unordered_map>
#include <utility>

// Name ids by the hash of the name, with the bytes to compare; names whose
// hash an earlier name has already are held in the second table. Only
// building the nodes looks names up, so the index lives as long as that.
class ReductionEngine::NameIndex {
 public:
  explicit NameIndex(const std::vector<const std::string*>& names)
      : by_hash_(names.size()) {
    for (size_t id = 0; id < names.size(); ++id) {
      const std::string& name = *names[id];
      HashedName& first = by_hash_[key(name)];
      if (first.id < 0)
        first = {name.data(), name.size(), static_cast<int32_t>(id)};
      else
        by_name_.emplace(name, static_cast<int32_t>(id));
    }
  }

  // REQUIRES: the names given to the constructor hold `name`.
  int32_t id_of(const std::string& name) const {
    const HashedName& first = *by_hash_.find(key(name));
    if (std::string_view(first.bytes, first.size) == name) return first.id;
    return by_name_.find(name)->second;
  }

 private:
  static uint64_t key(std::string_view name) {
    const uint64_t hash = std::hash<std::string_view>()(name);
    return hash == ~uint64_t{0} ? hash - 1 : hash;
  }

  struct HashedName {
    const char* bytes = nullptr;
    size_t size = 0;
    int32_t id = -1;
  };
  FlatTable<HashedName> by_hash_;
  std::unordered_map<std::string_view, int32_t> by_name_;
};

ReductionEngine::ReductionEngine(const NetMaps& net)
    : history_(0),
      series_{IdSet(0), IdSet(0)},
      loops_{IdSet(0), IdSet(0)},
      parallel_leaders_{IdSet(0), IdSet(0)} {
  // The aggregation map lists every name of the maps, already in name order:
  // its positions are the ids, and comparing ids compares names.
  names_.reserve(net.aggregation_map.size());
  for (const auto& entry : net.aggregation_map) names_.push_back(&entry.first);
  build_nodes(net, NameIndex(names_));

  const int32_t name_count = static_cast<int32_t>(names_.size());
  history_ = FoldHistory(name_count);
  for (NodeKind kind : {kPlace, kTransition}) {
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

void ReductionEngine::build_nodes(const NetMaps& net, const NameIndex& index) {
  const NodeMap* maps[2] = {&net.p_map, &net.t_map};
  for (NodeKind kind : {kPlace, kTransition}) {
    slot_of_name_[kind].assign(names_.size(), -1);
    nodes_[kind].resize(maps[kind]->size());
    references_[kind].assign(maps[kind]->size(), 0);
    gone_[kind].assign(maps[kind]->size(), 0);
    int32_t slot = 0;
    for (const auto& entry : *maps[kind]) {
      const int32_t id = index.id_of(entry.first);
      nodes_[kind][slot].name = nodes_[kind][slot].home = id;
      slot_of_name_[kind][id] = slot;
      ++slot;
    }
  }
  for (NodeKind kind : {kPlace, kTransition}) {
    const NodeKind side = other(kind);
    // A neighbour that is no key of its map gets a slot that is not in the
    // net, so that the consistency test sees the name missing.
    auto add = [&](SlotCounts& set, const std::string& name, int64_t count) {
      const int32_t id = index.id_of(name);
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
}

void ReductionEngine::run(RuleSet rules, int32_t steps, std::ostream* log) {
  bool progress = true;
  for (int32_t step = 0; progress && step < steps; ++step) {
    progress = apply_first_enabled(rules, log);
    if (dangling_ != 0)
      std::cout << "\nNet inconsistent on step " << step << "\n";
  }
  list_nodes();
}

// The match sets are ordered by name, so the first rule with a non-empty set
// has the instance that scanning the maps would find first.
bool ReductionEngine::apply_first_enabled(RuleSet rules, std::ostream* log) {
  if (rules.has(kRuleA) && !series_[kTransition].empty() &&
      output_place_present()) {
    apply_series_places(log);
  } else if (rules.has(kRuleB) && !series_[kPlace].empty()) {
    apply_series_transitions(log);
  } else if (rules.has(kRuleC) && !parallel_leaders_[kPlace].empty()) {
    apply_parallel(kPlace, log);
  } else if (rules.has(kRuleD) && !parallel_leaders_[kTransition].empty()) {
    apply_parallel(kTransition, log);
  } else if (rules.has(kRuleE) && !loops_[kPlace].empty()) {
    apply_loop(kPlace, log);
  } else if (rules.has(kRuleF) && !loops_[kTransition].empty()) {
    apply_loop(kTransition, log);
  } else {
    return false;
  }
  settle();
  return true;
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

void ReductionEngine::list_nodes() {
  for (NodeKind kind : {kPlace, kTransition}) {
    listed_[kind].clear();
    for (int32_t slot : slot_of_name_[kind])
      if (slot >= 0) listed_[kind].push_back(slot);
  }
}

void ReductionEngine::aggregation(
    NodeKind kind, size_t i, std::vector<const std::string*>& names) const {
  names.clear();
  const int32_t name = nodes_[kind][listed_[kind][i]].name;
  if (!history_.has_folds(name)) return;
  for (int32_t member : history_.members(name)) names.push_back(names_[member]);
}

void ReductionEngine::outputs(NodeKind kind, size_t i,
                              std::vector<Arc>& arcs) const {
  const SlotCounts& counts = nodes_[kind][listed_[kind][i]].outputs;
  std::vector<std::pair<int32_t, int64_t>> named;
  named.reserve(counts.distinct());
  for (const auto& entry : counts.entries()) {
    const Node& neighbour = nodes_[other(kind)][entry.slot];
    // Only inconsistent maps name a node not in the net.
    named.emplace_back(neighbour.name >= 0 ? neighbour.name : neighbour.home,
                       entry.count);
  }
  // Name ids sort as the names do.
  std::sort(named.begin(), named.end());
  arcs.clear();
  for (const auto& entry : named)
    arcs.push_back({names_[entry.first], entry.second});
}
