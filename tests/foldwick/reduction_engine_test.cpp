// The reduction engine against the rules as they scan the maps: on thousands
// of generated nets, with every set of rules and several step limits, both
// must write the same log and the same standard output and leave the same
// reduced net with the same aggregation sets, all that the writer reads.
#include "foldwick/reduction_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foldwick/read_net.h"
#include "netdoc/written_form.h"
#include "tests/foldwick/net_text.h"
#include "tests/foldwick/reduced_maps.h"
#include "tests/foldwick/reference/reduce_net.h"
#include "tests/scratch_path.h"

namespace {

const int32_t kNoLimit = std::numeric_limits<int32_t>::max();

// Names that sort in surprising ways: prefixes of each other, digits that do
// not sort as numbers, bytes above 127, markup, a comma, a blank, nothing.
const char* const kNamePool[] = {"",
                                 "a",
                                 "aa",
                                 "ab",
                                 "a b",
                                 "a,b",
                                 "b",
                                 "ba",
                                 "p",
                                 "p1",
                                 "p10",
                                 "p2",
                                 "t",
                                 "t1",
                                 "t10",
                                 "t2",
                                 "x<&>",
                                 "\"q'",
                                 "Z",
                                 "z",
                                 "\xc3\xa9",
                                 "\xc3\xa9"
                                 "a",
                                 "\xc3\xbc",
                                 "\xe6\x97\xa5",
                                 "\xe6\x97\xa5\xe6\x9c\xac",
                                 "\xc3\xb1"
                                 "1",
                                 "m",
                                 "m0",
                                 "n",
                                 "n0",
                                 "o",
                                 "q",
                                 "r",
                                 "s",
                                 "u",
                                 "v",
                                 "w",
                                 "y"};

struct Arc {
  std::string from;
  std::string to;
  int multiplicity;  // -1: no attribute
};

// One generated net document: places and transitions may share names, some
// arcs have no units.
struct Net {
  std::vector<std::string> places;
  std::vector<std::string> transitions;
  std::vector<Arc> arcs;
};

class NetGenerator {
 public:
  explicit NetGenerator(uint32_t seed) : random_(seed) {}

  Net next() {
    Net net;
    const int shape = below(6);
    const int places = 1 + below(shape == 4 ? 10 : 7);
    const int transitions = 1 + below(shape == 4 ? 10 : 7);
    net.places = pick_names(places);
    net.transitions = pick_names(transitions);
    // A name both place and transition is one aggregation set for two nodes.
    for (std::string& name : net.transitions) {
      const std::string& shared = place(net);
      if (below(3) == 0 &&
          std::find(net.transitions.begin(), net.transitions.end(), shared) ==
              net.transitions.end())
        name = shared;
    }
    switch (shape) {
      case 0:
        chain(net);
        break;
      case 1:
        bundle(net);
        break;
      case 2:
        loops(net);
        break;
      case 3:
        chain(net);
        bundle(net);
        loops(net);
        break;
      default:
        break;
    }
    const int extra = shape >= 4 ? 2 + below(14) : below(3);
    for (int i = 0; i < extra; ++i) random_arc(net);
    // An arc from a place is never rejected, and the edge list needs one.
    if (net.arcs.empty()) add(net, true, place(net), transition(net));
    return net;
  }

  // Some hundred nodes: long chains, wide bundles and loops around a few
  // hubs, so that nodes gain and lose many neighbours, and names that share
  // long prefixes.
  Net next_large() {
    Net net;
    std::set<std::string> taken;
    auto fresh = [&](std::vector<std::string>& names, int count) {
      const char* const stems[] = {"n", "n0", "\xc3\xa9", "x y"};
      while (count > 0) {
        std::string name = stems[below(4)] + std::to_string(below(400));
        if (taken.insert(name).second) {
          names.push_back(name);
          --count;
        }
      }
    };
    fresh(net.places, 90 + below(40));
    fresh(net.transitions, 90 + below(40));
    const int hubs = 3;
    auto hub_place = [&] { return net.places[below(hubs)]; };
    auto hub_transition = [&] { return net.transitions[below(hubs)]; };
    int p = hubs, t = hubs;
    const int places = static_cast<int>(net.places.size());
    const int transitions = static_cast<int>(net.transitions.size());
    while (p + 2 < places && t + 2 < transitions) {
      switch (below(3)) {
        case 0: {  // a chain from a hub place to a hub transition
          std::string from = hub_place();
          for (int length = 2 + below(12);
               length > 0 && p < places && t < transitions; --length) {
            add(net, true, from, net.transitions[t]);
            add(net, false, net.transitions[t++], net.places[p]);
            from = net.places[p++];
          }
          add(net, true, from, hub_transition());
          break;
        }
        case 1: {  // places side by side between hub transitions
          const std::string in = hub_transition(), out = hub_transition();
          for (int width = 2 + below(25); width > 0 && p < places; --width) {
            add(net, false, in, net.places[p]);
            add(net, true, net.places[p++], out);
          }
          break;
        }
        default: {  // transitions side by side and self-loops on hubs
          const std::string in = hub_place(), out = hub_place();
          for (int width = 2 + below(25); width > 0 && t < transitions;
               --width) {
            add(net, true, in, net.transitions[t]);
            add(net, false, net.transitions[t++], below(4) ? out : in);
          }
          break;
        }
      }
    }
    for (int i = below(30); i > 0; --i) random_arc(net);
    return net;
  }

 private:
  int below(int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random_);
  }

  std::vector<std::string> pick_names(int count) {
    std::vector<std::string> pool(std::begin(kNamePool), std::end(kNamePool));
    std::shuffle(pool.begin(), pool.end(), random_);
    pool.resize(count);
    return pool;
  }

  // Mostly one unit, the kind of arc the rules look for.
  int multiplicity() {
    const int roll = below(10);
    if (roll < 6) return below(2) ? 1 : -1;
    return roll - 6;  // 0 to 3
  }

  const std::string& place(const Net& net) {
    return net.places[below(static_cast<int>(net.places.size()))];
  }
  const std::string& transition(const Net& net) {
    return net.transitions[below(static_cast<int>(net.transitions.size()))];
  }

  void add(Net& net, bool from_place, const std::string& from,
           const std::string& to) {
    const auto declared = [](const std::vector<std::string>& names,
                             const std::string& name) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    // The reader takes a name declared both ways as a place when it starts
    // an arc; an arc it would reject is not generated.
    const bool read_as_place = declared(net.places, from);
    if (!from_place && read_as_place && !declared(net.transitions, to)) return;
    net.arcs.push_back({from, to, multiplicity()});
  }

  void chain(Net& net) {
    const int length = std::min(net.places.size(), net.transitions.size());
    for (int i = 0; i < length; ++i) {
      add(net, true, net.places[i], net.transitions[i]);
      if (i + 1 < length)
        add(net, false, net.transitions[i], net.places[i + 1]);
    }
  }

  void bundle(Net& net) {
    const std::string& in = transition(net);
    const std::string& out = below(4) ? transition(net) : in;
    for (const std::string& p : net.places) {
      if (below(3) == 0) continue;
      add(net, false, in, p);
      add(net, true, p, out);
    }
    const std::string& from = place(net);
    const std::string& to = below(4) ? place(net) : from;
    for (const std::string& t : net.transitions) {
      if (below(3) == 0) continue;
      add(net, true, from, t);
      add(net, false, t, to);
    }
  }

  void loops(Net& net) {
    for (int i = 0; i < 2; ++i) {
      const std::string& p = place(net);
      const std::string& t = transition(net);
      add(net, true, p, t);
      add(net, false, t, p);
    }
  }

  void random_arc(Net& net) {
    if (below(2))
      add(net, true, place(net), transition(net));
    else
      add(net, false, transition(net), place(net));
  }

  std::mt19937 random_;
};

std::string document_of(const Net& net) {
  std::string document;
  WrittenForm form(document);
  form.start_element("petrinet");
  auto items = [&](const char* list, const char* element,
                   const std::vector<std::string>& names) {
    form.start_element(list);
    for (const std::string& name : names) {
      form.start_element(element);
      form.attribute("name", name);
      form.end_element();
    }
    form.end_element();
  };
  items("placelist", "place", net.places);
  items("transitionlist", "transition", net.transitions);
  form.start_element("edgelist");
  for (const Arc& arc : net.arcs) {
    form.start_element("edge");
    form.attribute("from", arc.from);
    form.attribute("to", arc.to);
    if (arc.multiplicity >= 0)
      form.attribute("multiplicity", std::to_string(arc.multiplicity));
    form.end_element();
  }
  form.end_element();
  form.end_element();
  form.finish();
  return document;
}

struct Maps {
  NodeMap p_map;
  NodeMap t_map;
  AggregationMap aggregation_map;
  NetMaps net() { return NetMaps{p_map, t_map, aggregation_map}; }
};

// Standard output of a piece of work.
template <typename Work>
std::string output_of(Work work) {
  std::ostringstream captured;
  std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
  work();
  std::cout.rdbuf(old);
  return captured.str();
}

// Everything a run leaves that someone can see.
struct Outcome {
  std::string log;
  std::string output;
  std::string net;  // net_text() with the sets of the nodes left
};

std::string describe(RuleSet rules, int32_t steps) {
  std::string text = "rules ";
  for (int rule = 0; rule < kRuleCount; ++rule)
    if (rules.has(static_cast<Rule>(rule)))
      text += static_cast<char>('A' + rule);
  return text + ", steps " + std::to_string(steps);
}

Outcome reference_run(const Maps& read, RuleSet rules, int32_t steps) {
  Maps maps = read;
  std::ostringstream log;
  const std::string output = output_of([&] {
    reference::reduce_net(maps.net(), {rules, steps, &log});
  });
  return {
      log.str(), output,
      net_text(maps.p_map, maps.t_map,
               survivor_sets(maps.p_map, maps.t_map, maps.aggregation_map))};
}

// The engine leaves the maps as they were read: the net is what the writer
// reads from it.
Outcome engine_run(const Maps& read, RuleSet rules, int32_t steps) {
  Maps maps = read;
  std::ostringstream log;
  ReducedMaps reduced;
  const std::string output = output_of([&] {
    ReductionEngine engine(maps.net());
    engine.run(rules, steps, &log);
    reduced = reduced_maps(engine);
  });
  return {log.str(), output,
          net_text(reduced.p_map, reduced.t_map, reduced.aggregation_map)};
}

class ReductionEngineTest : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(input_.c_str()); }

  // Reads `net` and compares both reductions under each pair of rules and
  // limit.
  void compare(const Net& net, const std::string& name,
               const std::vector<std::pair<RuleSet, int32_t>>& runs) {
    const std::string document = document_of(net);
    input_ = scratch_file_with("reduction_engine_test", document);
    Maps read;
    bool accepted = false;
    output_of([&] { accepted = read_net(input_, read.net()); });
    ASSERT_TRUE(accepted) << document;
    for (const auto& run : runs) {
      const Outcome expected = reference_run(read, run.first, run.second);
      const Outcome actual = engine_run(read, run.first, run.second);
      const std::string label =
          name + ", " + describe(run.first, run.second) + "\n" + document;
      ASSERT_EQ(actual.log, expected.log) << label;
      ASSERT_EQ(actual.output, expected.output) << label;
      ASSERT_EQ(actual.net, expected.net) << label;
    }
  }

  std::string input_;
};

RuleSet rules_of(int set) {
  RuleSet rules;
  for (int rule = 0; rule < kRuleCount; ++rule)
    rules.set(static_cast<Rule>(rule), (set >> rule) & 1);
  return rules;
}

// Every set of rules, without a limit and with one of the small limits.
TEST_F(ReductionEngineTest, SmallNets) {
  NetGenerator generator(20240611);
  const int32_t limits[] = {0, 1, 2, 3, 7};
  for (int n = 0; n < 2000; ++n) {
    std::vector<std::pair<RuleSet, int32_t>> runs;
    for (int set = 0; set < 64; ++set) {
      runs.emplace_back(rules_of(set), kNoLimit);
      runs.emplace_back(rules_of(set), limits[(n + set) % 5]);
    }
    compare(generator.next(), "small net " + std::to_string(n), runs);
    if (HasFatalFailure()) return;
  }
}

// The scanning rules take the square of the net per step, so fewer runs.
TEST_F(ReductionEngineTest, NetsWithHubs) {
  NetGenerator generator(77);
  for (int n = 0; n < 12; ++n) {
    std::vector<std::pair<RuleSet, int32_t>> runs;
    for (int set : {63, 1 + n % 62, 62 - n % 31}) {
      runs.emplace_back(rules_of(set), kNoLimit);
      runs.emplace_back(rules_of(set), 7);
    }
    compare(generator.next_large(), "net with hubs " + std::to_string(n), runs);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
