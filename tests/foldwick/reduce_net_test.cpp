/*
 * Runs reduce_net() on small hand-made nets and checks its log, standard output, return value and
 * the net it leaves. reduce() changes the net it is given, so each run needs a newly built one,
 * whose text can be read afterwards. A consistent net must leave standard output empty, while one
 * broken on purpose makes the test after each step visible there.
 */
#include "foldwick/reduce_net.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

#include "foldwick/options.h"
#include "tests/foldwick/arc_net.h"

namespace {

// One instance of each rule, A to F, in parts of the net that no other rule
// matches before or after the step.
const char kSixPlaceArcs[] =
    "pa1>ta pb>tb2 pc1>tc2 pc2>tc2 pc0>tc2 pd1>td1 pd1>td2 pd1>td0 pe0>te "
    "pe>te pf>tf";
const char kSixTransitionArcs[] =
    "ta>pa2 tb1>pb tc1>pc1 tc1>pc2 td1>pd2 td2>pd2 te>pe tf0>pf tf>pf";
// The last line comes from rule F, which logs under the letter D; the row that enables only F and
// B expects it too.
const char kSixLog[] =
    "A:pa1,ta,pa2 reduced\nB:tb1,pb,tb2 reduced\nC:tc1,pc1,pc2,tc2 reduced\n"
    "D:pd1,td1,td2,pd2 reduced\nE:te,pe reduced\nD:tf,pf reduced\n";

// Rules A and B both match at the start; rule A twice in a row.
const char kChainPlaceArcs[] = "p1>t1 p2>t2";
// The arcs form p1>t1>p2>t2>p3: rule A can take p1,t1,p2 and rule B t1,p2,t2, so a single step
// shows which is tried first.
const char kChainTransitionArcs[] = "t1>p2 t2>p3";

const int32_t kNoLimit = std::numeric_limits<int32_t>::max();

struct Reduction {
  bool returned;
  std::string log;
  std::string output;
};

Reduction reduce(ArcNet& net, const char* letters, int32_t steps) {
  std::ostringstream log;
  ::testing::internal::CaptureStdout();
  const bool returned =
      reduce_net(net.maps(), {rules_from_letters(letters), steps, &log});
  return {returned, log.str(), ::testing::internal::GetCapturedStdout()};
}

// Letters may be lower case and in any order: "Fb" still logs B first. In the last row t0 has two
// outputs and t1 two inputs, so A has no match until C merges b into a; then A matches at t0 and,
// in the next step, at t1.
TEST(ReduceNetTest, AppliesTheFirstEnabledRuleThatMatches) {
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
    ArcNet net = arc_net(row.place_arcs, row.transition_arcs);
    const Reduction run = reduce(net, row.letters, row.steps);
    EXPECT_TRUE(run.returned) << row.label;
    EXPECT_EQ(run.log, row.log) << row.label;
    EXPECT_EQ(run.output, "") << row.label;

    // A null log must drop the log lines and nothing else, so this run has to leave the same net
    // as the logged one.
    ArcNet silent = arc_net(row.place_arcs, row.transition_arcs);
    EXPECT_TRUE(reduce_net(
        silent.maps(), {rules_from_letters(row.letters), row.steps, nullptr}))
        << row.label;
    EXPECT_EQ(silent.text(), net.text()) << row.label;
  }
}

TEST(ReduceNetTest, RunsToTheEndOfTheNet) {
  ArcNet net = arc_net(kChainPlaceArcs, kChainTransitionArcs);
  reduce(net, "ABCDEF", kNoLimit);
  // p1 absorbs t1 and p2, then t2 and p3, and ends without arcs. Absorbed nodes leave the net but
  // keep their own aggregation sets.
  EXPECT_EQ(net.text(),
            "P p1 in{} out{}\n"
            "A p1 {p1 p2 p3 t1 t2}\nA p2 {p2}\nA p3 {p3}\nA t1 {t1}\n"
            "A t2 {t2}\n");
}

// A transition naming a place that does not exist: no rule matches it, and
// every consistency test fails, so the messages show which steps were tested.
TEST(ReduceNetTest, TestsTheNetAfterEveryStep) {
  const struct {
    const char* label;
    const char* letters;
    int32_t steps;
    // Steps count from 0. Without a limit, step 2 finds no match but is still tested before the
    // loop ends; with limit 2 it never starts.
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
    ArcNet net = arc_net(kChainPlaceArcs, kChainTransitionArcs);
    // The ghost has no output, so rule A cannot absorb it and its one-sided arc lasts through
    // every step.
    net.t_map["ghost"].inputs.insert("nowhere");
    const Reduction run = reduce(net, row.letters, row.steps);
    // An inconsistent net is reported but neither stops the run nor changes the result.
    EXPECT_TRUE(run.returned) << row.label;
    EXPECT_EQ(run.output, row.output) << row.label;
    EXPECT_EQ(run.log, row.log) << row.label;
  }
}

}  // namespace
