// ReductionEngine::run and the reference driver over the scanning rules, on
// small nets made by hand: which rule each step applies, where the step limit
// ends the run, and the test of the net after every step. Every row runs on
// both, with the log and without.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "foldwick/options.h"
#include "foldwick/reduction_engine.h"
#include "tests/foldwick/arc_net.h"
#include "tests/foldwick/net_text.h"
#include "tests/foldwick/reduced_maps.h"
#include "tests/foldwick/reference/reduce_net.h"

namespace {

// One instance of each rule, A to F, in parts of the net that no other rule
// matches before or after the step.
const char kSixPlaceArcs[] =
    "pa1>ta pb>tb2 pc1>tc2 pc2>tc2 pc0>tc2 pd1>td1 pd1>td2 pd1>td0 pe0>te "
    "pe>te pf>tf";
const char kSixTransitionArcs[] =
    "ta>pa2 tb1>pb tc1>pc1 tc1>pc2 td1>pd2 td2>pd2 te>pe tf0>pf tf>pf";
const char kSixLog[] =
    "A:pa1,ta,pa2 reduced\nB:tb1,pb,tb2 reduced\nC:tc1,pc1,pc2,tc2 reduced\n"
    "D:pd1,td1,td2,pd2 reduced\nE:te,pe reduced\nD:tf,pf reduced\n";

// Rules A and B both match at the start; rule A twice in a row.
const char kChainPlaceArcs[] = "p1>t1 p2>t2";
const char kChainTransitionArcs[] = "t1>p2 t2>p3";

const int32_t kNoLimit = std::numeric_limits<int32_t>::max();

// What a run leaves: the log, standard output, and net_text() of the reduced
// net with the sets of the nodes left.
struct Reduction {
  std::string log;
  std::string output;
  std::string net;
};

Reduction engine_run(ArcNet& net, RuleSet rules, int32_t steps, bool with_log) {
  std::ostringstream log;
  ::testing::internal::CaptureStdout();
  ReductionEngine engine(net.maps());
  engine.run(rules, steps, with_log ? &log : nullptr);
  const std::string output = ::testing::internal::GetCapturedStdout();
  const ReducedMaps reduced = reduced_maps(engine);
  return {log.str(), output,
          net_text(reduced.p_map, reduced.t_map, reduced.aggregation_map)};
}

Reduction reference_run(ArcNet& net, RuleSet rules, int32_t steps,
                        bool with_log) {
  std::ostringstream log;
  ::testing::internal::CaptureStdout();
  reference::reduce_net(net.maps(), {rules, steps, with_log ? &log : nullptr});
  const std::string output = ::testing::internal::GetCapturedStdout();
  return {log.str(), output,
          net_text(net.p_map, net.t_map,
                   survivor_sets(net.p_map, net.t_map, net.aggregation_map))};
}

using Run = Reduction (*)(ArcNet&, RuleSet, int32_t, bool);
const struct {
  const char* name;
  Run run;
} kRuns[] = {{"engine", engine_run}, {"reference", reference_run}};

TEST(ReductionRunTest, AppliesTheFirstEnabledRuleThatMatches) {
  const struct {
    const char* label;
    const char* place_arcs;
    const char* transition_arcs;
    const char* letters;
    int32_t steps;
    const char* log;
  } rows[] = {
      {"all rules, no limit", kSixPlaceArcs, kSixTransitionArcs, "ABCDEF",
       kNoLimit, kSixLog},
      {"ace", kSixPlaceArcs, kSixTransitionArcs, "ace", kNoLimit,
       "A:pa1,ta,pa2 reduced\nC:tc1,pc1,pc2,tc2 reduced\nE:te,pe reduced\n"},
      {"Fb", kSixPlaceArcs, kSixTransitionArcs, "Fb", kNoLimit,
       "B:tb1,pb,tb2 reduced\nD:tf,pf reduced\n"},
      {"no rule enabled", kSixPlaceArcs, kSixTransitionArcs, "", kNoLimit, ""},
      {"limit 1", kSixPlaceArcs, kSixTransitionArcs, "ABCDEF", 1,
       "A:pa1,ta,pa2 reduced\n"},
      {"limit 2", kSixPlaceArcs, kSixTransitionArcs, "ABCDEF", 2,
       "A:pa1,ta,pa2 reduced\nB:tb1,pb,tb2 reduced\n"},
      {"limit 0", kSixPlaceArcs, kSixTransitionArcs, "ABCDEF", 0, ""},
      {"negative limit", kSixPlaceArcs, kSixTransitionArcs, "ABCDEF", -3, ""},
      {"A before B", kChainPlaceArcs, kChainTransitionArcs, "AB", 1,
       "A:p1,t1,p2 reduced\n"},
      {"B alone", kChainPlaceArcs, kChainTransitionArcs, "B", 1,
       "B:t1,p2,t2 reduced\n"},
      {"rule A twice, limit 1", kChainPlaceArcs, kChainTransitionArcs, "A", 1,
       "A:p1,t1,p2 reduced\n"},
      {"rule A twice", kChainPlaceArcs, kChainTransitionArcs, "A", kNoLimit,
       "A:p1,t1,p2 reduced\nA:p1,t2,p3 reduced\n"},
      {"every step starts again with rule A", "p0>t0 a>t1 b>t1",
       "t0>a t0>b t1>p1", "ABCDEF", kNoLimit,
       "C:t0,a,b,t1 reduced\nA:p0,t0,a reduced\nA:p0,t1,p1 reduced\n"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> nets;
    for (const auto& run : kRuns) {
      const std::string label = std::string(row.label) + ", " + run.name;
      ArcNet net = arc_net(row.place_arcs, row.transition_arcs);
      const Reduction logged =
          run.run(net, rules_from_letters(row.letters), row.steps, true);
      EXPECT_EQ(logged.log, row.log) << label;
      EXPECT_EQ(logged.output, "") << label;

      ArcNet silent = arc_net(row.place_arcs, row.transition_arcs);
      const Reduction unlogged =
          run.run(silent, rules_from_letters(row.letters), row.steps, false);
      EXPECT_EQ(unlogged.log, "") << label;
      EXPECT_EQ(unlogged.output, "") << label;
      EXPECT_EQ(unlogged.net, logged.net) << label;
      nets.push_back(logged.net);
    }
    EXPECT_EQ(nets[1], nets[0]) << row.label << ": reference and engine";
  }
}

TEST(ReductionRunTest, RunsToTheEndOfTheNet) {
  for (const auto& run : kRuns) {
    ArcNet net = arc_net(kChainPlaceArcs, kChainTransitionArcs);
    EXPECT_EQ(run.run(net, RuleSet::all(), kNoLimit, true).net,
              "P p1 in{} out{}\nA p1 {p1 p2 p3 t1 t2}\n")
        << run.name;
  }
}

// A transition naming a place that does not exist: no rule matches it, and
// every consistency test fails, so the messages show which steps were tested.
TEST(ReductionRunTest, TestsTheNetAfterEveryStep) {
  const struct {
    const char* label;
    const char* letters;
    int32_t steps;
    const char* output;
    const char* log;
  } rows[] = {
      {"two steps that apply a rule and one that does not", "A", kNoLimit,
       "\nNet inconsistent on step 0\n\nNet inconsistent on step 1\n"
       "\nNet inconsistent on step 2\n",
       "A:p1,t1,p2 reduced\nA:p1,t2,p3 reduced\n"},
      {"the limit ends the loop without a further test", "A", 2,
       "\nNet inconsistent on step 0\n\nNet inconsistent on step 1\n",
       "A:p1,t1,p2 reduced\nA:p1,t2,p3 reduced\n"},
      {"no rule enabled: one step, one test", "", kNoLimit,
       "\nNet inconsistent on step 0\n", ""},
      {"limit 0: no test", "A", 0, "", ""},
      {"negative limit: no test", "A", -1, "", ""},
  };
  for (const auto& row : rows) {
    for (const auto& run : kRuns) {
      const std::string label = std::string(row.label) + ", " + run.name;
      ArcNet net = arc_net(kChainPlaceArcs, kChainTransitionArcs);
      // Declared, as every name the engine is given.
      net.t_map["ghost"].inputs.insert("nowhere");
      net.aggregation_map["ghost"].insert("ghost");
      net.aggregation_map["nowhere"].insert("nowhere");
      const Reduction reduced =
          run.run(net, rules_from_letters(row.letters), row.steps, true);
      EXPECT_EQ(reduced.output, row.output) << label;
      EXPECT_EQ(reduced.log, row.log) << label;
    }
  }
}

}  // namespace
