// Names are ordered byte by byte as unsigned values, the shorter first when
// one is a prefix of the other. The reduction relies on it twice: a step
// applies the first instance in name order, and the writer lists nodes, arcs
// and aggregation sets in name order. Comparing signed chars would put bytes
// of 128 and more before ASCII; comparing C strings would stop at a zero
// byte, which a name can hold in memory though no document can.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "foldwick/reduction_engine.h"
#include "tests/foldwick/arc_net.h"

namespace {

using std::string_literals::operator""s;

// `name` with every byte outside printable ASCII as \xHH.
std::string shown(const std::string& name) {
  std::string text;
  for (unsigned char byte : name) {
    if (byte >= 0x20 && byte < 0x7F) {
      text += static_cast<char>(byte);
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

// One arc unit, as the reader would enter it.
void add_arc(ArcNet& net, NodeMap& from_map, const std::string& from,
             NodeMap& to_map, const std::string& to) {
  from_map[from].outputs.insert(to);
  to_map[to].inputs.insert(from);
  net.aggregation_map[from].insert(from);
  net.aggregation_map[to].insert(to);
}

// Every node of `kind` between the two nodes "in" and "out" of the other
// kind, one unit from "in" and one to "out": the nodes are all parallel.
ArcNet parallel_net(ReductionEngine::NodeKind kind,
                    const std::vector<std::string>& names) {
  ArcNet net;
  NodeMap& own = kind == ReductionEngine::kPlace ? net.p_map : net.t_map;
  NodeMap& other = kind == ReductionEngine::kPlace ? net.t_map : net.p_map;
  for (const std::string& name : names) {
    add_arc(net, other, "in", own, name);
    add_arc(net, own, name, other, "out");
  }
  return net;
}

RuleSet rules_with(Rule rule) {
  RuleSet rules;
  rules.set(rule, true);
  return rules;
}

// The log of one step with `rule` alone.
std::string first_step_log(ArcNet& net, Rule rule) {
  std::ostringstream log;
  ReductionEngine engine(net.maps());
  engine.run(rules_with(rule), 1, &log);
  return log.str();
}

TEST(NameOrderTest, AStepAppliesTheFirstInstanceInNameOrder) {
  const struct {
    const char* label;
    std::string first;
    std::string second;
  } rows[] = {
      {"capitals before small letters", "P2", "p1"},
      {"a prefix first", "p", "p1"},
      {"the empty name first", "", "p"},
      {"digits compare as bytes, not as numbers", "p10", "p2"},
      {"byte 128 after ASCII", "z", "\x80"},
      {"byte 255 after byte 127", "\x7F", "\xFF"},
      {"UTF-8 after ASCII", "~", "\xC3\xA9"},
      {"UTF-8 in code point order", "\xC3\xA9", "\xE2\x82\xAC"},
      {"a zero byte after a prefix", "a", "a\0b"s},
      {"bytes after a zero byte count", "a\0b"s, "a\0z"s},
      {"a zero byte before byte 1", "a\0z"s, "a\x01"},
  };
  for (const auto& row : rows) {
    const std::string label = std::string(row.label) + ": " + shown(row.first) +
                              " < " + shown(row.second);
    // Rule C among places, rule D among transitions.
    ArcNet places =
        parallel_net(ReductionEngine::kPlace, {row.second, row.first});
    EXPECT_EQ(first_step_log(places, kRuleC),
              "C:in," + row.first + "," + row.second + ",out reduced\n")
        << label;
    ArcNet transitions =
        parallel_net(ReductionEngine::kTransition, {row.second, row.first});
    EXPECT_EQ(first_step_log(transitions, kRuleD),
              "D:in," + row.first + "," + row.second + ",out reduced\n")
        << label;
  }
}

// In name order, as the rows above have it.
const std::vector<std::string> kOrdered = {
    "",     "P2",   "a",        "a\0b"s,        "a\0z"s, "a\x01",
    "p",    "p1",   "p10",      "p2",           "z",     "~",
    "\x7F", "\x80", "\xC3\xA9", "\xE2\x82\xAC", "\xFF"};

TEST(NameOrderTest, TheWriterGetsNodesArcsAndSetsInNameOrder) {
  // Entered in reverse, which the maps' order must not keep.
  const std::vector<std::string> reversed(kOrdered.rbegin(), kOrdered.rend());
  ArcNet net = parallel_net(ReductionEngine::kPlace, reversed);

  ReductionEngine unreduced(net.maps());
  unreduced.run(RuleSet(), 1, nullptr);
  std::vector<std::string> listed;
  for (size_t i = 0; i < unreduced.size(ReductionEngine::kPlace); ++i)
    listed.push_back(unreduced.name(ReductionEngine::kPlace, i));
  EXPECT_EQ(listed, kOrdered) << "places";
  // The transitions are "in" and "out", in this order.
  std::vector<ReductionEngine::Arc> arcs;
  unreduced.outputs(ReductionEngine::kTransition, 0, arcs);
  std::vector<std::string> targets;
  for (const ReductionEngine::Arc& arc : arcs) targets.push_back(*arc.to);
  EXPECT_EQ(targets, kOrdered) << "arcs out of \"in\"";

  // The first name absorbs every other, one at a time, in name order.
  std::ostringstream log;
  ReductionEngine reduced(net.maps());
  reduced.run(rules_with(kRuleC), static_cast<int32_t>(kOrdered.size()), &log);
  std::string expected_log;
  for (size_t i = 1; i < kOrdered.size(); ++i)
    expected_log +=
        "C:in," + kOrdered[0] + "," + kOrdered[i] + ",out reduced\n";
  EXPECT_EQ(log.str(), expected_log);
  ASSERT_EQ(reduced.size(ReductionEngine::kPlace), 1u);
  std::vector<const std::string*> set;
  reduced.aggregation(ReductionEngine::kPlace, 0, set);
  std::vector<std::string> members;
  for (const std::string* name : set) members.push_back(*name);
  EXPECT_EQ(members, kOrdered) << "aggregation set";
}

}  // namespace
