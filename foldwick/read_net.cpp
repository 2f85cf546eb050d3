#include "foldwick/read_net.h"

#include <iostream>
#include <unordered_set>

#include "netdoc/net_document.h"
#include "netdoc/net_walk.h"

namespace {

class NetReader : public NetDocumentVisitor {
 public:
  explicit NetReader(NetMaps net) : net_(net) {}

  bool place(const std::string& name, const wxXmlNode&) override {
    net_.aggregation_map[name].insert(name);
    declared_places_.insert(name);
    return true;
  }

  bool transition(const std::string& name, const wxXmlNode&) override {
    net_.aggregation_map[name].insert(name);
    declared_transitions_.insert(name);
    return true;
  }

  // A name declared both ways is read as a place when it is the arc's start.
  bool arc(const std::string& from, const std::string& to,
           int32_t multiplicity) override {
    if (declared_places_.count(from)) {
      if (!declared_transitions_.count(to)) return wrong_edge();
      add_units(net_.p_map, from, net_.t_map, to, multiplicity);
    } else if (declared_transitions_.count(from)) {
      if (!declared_places_.count(to)) return wrong_edge();
      add_units(net_.t_map, from, net_.p_map, to, multiplicity);
    } else {
      return wrong_edge();
    }
    return true;
  }

 private:
  static bool wrong_edge() {
    std::cout << message::kWrongEdge;
    return false;
  }

  // Entries come into being only with a unit, so a node whose arcs all have
  // multiplicity 0 stays out of the net.
  static void add_units(NodeMap& from_map, const std::string& from,
                        NodeMap& to_map, const std::string& to,
                        int32_t units) {
    if (units <= 0) return;
    from_map[from].outputs.insert(to, units);
    to_map[to].inputs.insert(from, units);
  }

  NetMaps net_;
  std::unordered_set<std::string> declared_places_;
  std::unordered_set<std::string> declared_transitions_;
};

}  // namespace

bool read_net(const std::string& input_path, NetMaps net) {
  NetReader reader(net);
  if (!walk_net_document(input_path, reader)) return false;
  if (!is_net_consistent(net.p_map, net.t_map)) {
    std::cout << "\nNet inconsistent after input\n";
    return false;
  }
  return true;
}
