// A canonical text of the in-memory net, so that a test compares a whole net
// in one string: one line per entry of p_map ("P"), t_map ("T") and
// aggregation_map ("A"), each map in name order.
//
//   P p1 in{} out{t1*2}
//   T t1 in{p1*2} out{p2}
//   A p1 {p1}
//
// A neighbour's name stands once, followed by "*" and its number of copies
// when there is more than one.
#ifndef TESTS_FOLDWICK_NET_TEXT_H_
#define TESTS_FOLDWICK_NET_TEXT_H_

#include <string>

#include "foldwick/in_memory_net.h"

inline std::string net_text(const NameMultiset& names) {
  std::string text = "{";
  for (const auto& entry : names.counts()) {
    if (text.size() > 1) text += ' ';
    text += entry.first;
    if (entry.second > 1) text += '*' + std::to_string(entry.second);
  }
  return text + "}";
}

inline std::string net_text(const NodeMap& p_map, const NodeMap& t_map,
                            const AggregationMap& aggregation_map) {
  std::string text;
  for (const NodeMap* map : {&p_map, &t_map}) {
    for (const auto& entry : *map) {
      text += map == &p_map ? "P " : "T ";
      text += entry.first + " in" + net_text(entry.second.inputs) + " out" +
              net_text(entry.second.outputs) + "\n";
    }
  }
  for (const auto& entry : aggregation_map) {
    text += "A " + entry.first + " {";
    for (const std::string& name : entry.second)
      text += (&name == &*entry.second.begin() ? "" : " ") + name;
    text += "}\n";
  }
  return text;
}

inline std::string net_text(const NetMaps& net) {
  return net_text(net.p_map, net.t_map, net.aggregation_map);
}

#endif  // TESTS_FOLDWICK_NET_TEXT_H_
