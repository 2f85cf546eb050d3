/*
 * Builds small nets from arc strings, applies one scanning rule or one fold, and compares the
 * outcome with literal text. The rule tests hand tables of RuleRow to expect_rows, which checks
 * the return value, the net with its aggregation sets, and the log. The fold test needs no net,
 * and the missing place of rule A has a test of its own because that call prints and changes sets
 * while returning false. Every case starts from new maps, so no row depends on another.
 */
#include "tests/foldwick/reference/rules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/foldwick/arc_net.h"

namespace {

using reference::apply_rule_a;
using reference::apply_rule_b;
using reference::apply_rule_c;
using reference::apply_rule_d;
using reference::apply_rule_e;
using reference::apply_rule_f;
using reference::fold_into;

using Rule = bool (*)(const NetMaps&, std::ostream*);

// The arcs come in two strings because a place and a transition may share a name: in "x>x" only
// the string tells which side is meant. An arc without a factor is one unit, so "u>pi u>pj*2"
// gives u one unit to pi and two to pj.
struct RuleRow {
  const char* label;
  Rule rule;
  const char* place_arcs;
  const char* transition_arcs;
  // net_text() after the call; null when the rule must apply nothing and
  // leave the net as it was.
  const char* net;
  const char* log;
};

// Runs every row with the log on and again with it off: the net must change
// in the same way whether or not a line is written, and the rules must not
// write to standard output.
template <size_t N>
void expect_rows(const RuleRow (&rows)[N]) {
  for (const RuleRow& row : rows) {
    ArcNet net = arc_net(row.place_arcs, row.transition_arcs);
    // Rules change the maps in place, so the text is taken before the call; a row with a null
    // `net` must reproduce it, aggregation sets included.
    const std::string before = net.text();
    std::ostringstream log;
    ::testing::internal::CaptureStdout();
    const bool applied = row.rule(net.maps(), &log);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << row.label;
    EXPECT_EQ(applied, row.net != nullptr) << row.label;
    EXPECT_EQ(net.text(), row.net ? row.net : before) << row.label;
    EXPECT_EQ(log.str(), row.log) << row.label;

    // The first net may be reduced already, and a second call on it could find the next instance:
    // of the parallel places a, b and c, one call absorbs b and another would absorb c.
    ArcNet silent = arc_net(row.place_arcs, row.transition_arcs);
    EXPECT_EQ(row.rule(silent.maps(), nullptr), applied) << row.label;
    EXPECT_EQ(silent.text(), net.text()) << row.label;
  }
}

TEST(FoldIntoTest, SurvivorGainsTheAbsorbedSetWhole) {
  const struct {
    const char* label;
    std::set<std::string> survivor_set;
    std::set<std::string> absorbed_set;
    const char* survivor;
    const char* absorbed;
    const char* sets;  // net_text() of the aggregation map afterwards
  } rows[] = {
      {"nothing folded into the absorbed name before",
       {"s"},
       {"x"},
       "s",
       "x",
       "A s {s x}\nA x {x}\n"},
      {"the absorbed set comes along and stays as it was",
       {"s"},
       {"x", "y", "z"},
       "s",
       "x",
       "A s {s x y z}\nA x {x y z}\n"},
      {"names held already are not doubled",
       {"s", "y"},
       {"a", "x", "y"},
       "s",
       "x",
       "A s {a s x y}\nA x {a x y}\n"},
      {"a place folded into its namesake transition",
       {"n", "q"},
       {"n", "q"},
       "n",
       "n",
       "A n {n q}\n"},
  };
  // The first row skips the copy in fold_into, as the absorbed set holds one name; the second
  // takes it. In the third, {s y} gains x, then a, x and y, and ends as {a s x y}. The namesake
  // row returns before the copy.
  for (const auto& row : rows) {
    AggregationMap aggregation_map;
    aggregation_map[row.survivor] = row.survivor_set;
    aggregation_map[row.absorbed] = row.absorbed_set;
    fold_into(aggregation_map, row.survivor, row.absorbed);
    EXPECT_EQ(net_text({}, {}, aggregation_map), row.sets) << row.label;
  }
}

TEST(RuleATest, FoldsTransitionAndOutputPlaceIntoInputPlace) {
  // In the second row u feeds pi one unit and pj two, so its arc to pi ends with 1 + 2 = 3. The
  // fourth row takes ta before tb, though p1 sorts before q1, because the scan runs over
  // transitions. Absorbed names such as p2 keep their A line, since folding erases no set.
  const RuleRow rows[] = {
      {"series of two transitions: the first in name order", apply_rule_a,
       "p1>t1 p2>t2", "t1>p2 t2>p3",
       "P p1 in{} out{t2}\nP p3 in{t2} out{}\nT t2 in{p1} out{p3}\n"
       "A p1 {p1 p2 t1}\nA p2 {p2}\nA p3 {p3}\nA t1 {t1}\nA t2 {t2}\n",
       "A:p1,t1,p2 reduced\n"},
      {"the arcs of the output place move with their units", apply_rule_a,
       "pi>t pj>t2*3 pj>t3", "t>pj u>pi u>pj*2",
       "P pi in{u*3} out{t2*3 t3}\n"
       "T t2 in{pi*3} out{}\nT t3 in{pi} out{}\nT u in{} out{pi*3}\n"
       "A pi {pi pj t}\nA pj {pj}\nA t {t}\nA t2 {t2}\nA t3 {t3}\nA u {u}\n",
       "A:pi,t,pj reduced\n"},
      {"a cycle through the output place closes on the input place",
       apply_rule_a, "pi>t pj>u", "t>pj u>pi",
       "P pi in{u} out{u}\nT u in{pi} out{pi}\n"
       "A pi {pi pj t}\nA pj {pj}\nA t {t}\nA u {u}\n",
       "A:pi,t,pj reduced\n"},
      {"transition names decide, not place names", apply_rule_a, "p1>tb q1>ta",
       "tb>p2 ta>q2",
       "P p1 in{} out{tb}\nP p2 in{tb} out{}\nP q1 in{} out{}\n"
       "T tb in{p1} out{p2}\n"
       "A p1 {p1}\nA p2 {p2}\nA q1 {q1 q2 ta}\nA q2 {q2}\nA ta {ta}\n"
       "A tb {tb}\n",
       "A:q1,ta,q2 reduced\n"},
      {"input arc of two units", apply_rule_a, "r>t*2", "t>s", nullptr, ""},
      {"output arc of two units", apply_rule_a, "r>t", "t>s*2", nullptr, ""},
      {"input place with a second output", apply_rule_a, "pk>t pk>t2", "t>pl",
       nullptr, ""},
      {"empty net", apply_rule_a, "", "", nullptr, ""},
  };
  expect_rows(rows);
}

TEST(RuleATest, MissingOutputPlaceKeepsTheFolds) {
  ArcNet net = arc_net("pi>t", "t>pj");
  // Only the place's entry goes; its aggregation set and the arc from t stay. Rule A finds the
  // series without looking up pj, folds pj and t into pi, and only then misses the entry, so the
  // sets change while the arcs do not.
  net.p_map.erase("pj");
  std::ostringstream log;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(apply_rule_a(net.maps(), &log));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n missing place_j!\n");
  EXPECT_EQ(net.text(),
            "P pi in{} out{t}\nT t in{pi} out{pj}\n"
            "A pi {pi pj t}\nA pj {pj}\nA t {t}\n");
  EXPECT_EQ(log.str(), "");
}

TEST(RuleBTest, FoldsPlaceAndOutputTransitionIntoInputTransition) {
  // The scan runs over places, so p1, which has no input, is passed over and p2 is taken. In the
  // second row x has one unit from ti and three from tj, which add up to x*4.
  const RuleRow rows[] = {
      {"series of two places: the first with an input", apply_rule_b,
       "p1>t1 p2>t2", "t1>p2 t2>p3",
       "P p1 in{} out{t1}\nP p3 in{t1} out{}\nT t1 in{p1} out{p3}\n"
       "A p1 {p1}\nA p2 {p2}\nA p3 {p3}\nA t1 {p2 t1 t2}\nA t2 {t2}\n",
       "B:t1,p2,t2 reduced\n"},
      {"the input transition keeps its other outputs, units add", apply_rule_b,
       "z>ti p>tj", "ti>p ti>q ti>x tj>x*3 tj>y",
       "P q in{ti} out{}\nP x in{ti*4} out{}\nP y in{ti} out{}\n"
       "P z in{} out{ti}\nT ti in{z} out{q x*4 y}\n"
       "A p {p}\nA q {q}\nA ti {p ti tj}\nA tj {tj}\nA x {x}\nA y {y}\n"
       "A z {z}\n",
       "B:ti,p,tj reduced\n"},
      {"input arc of two units", apply_rule_b, "p>tj", "ti>p*2", nullptr, ""},
      {"output arc of two units", apply_rule_b, "p>tj*2", "ti>p", nullptr, ""},
      {"output transition with a second input", apply_rule_b, "p>tj q>tj",
       "ti>p", nullptr, ""},
      {"empty net", apply_rule_b, "", "", nullptr, ""},
  };
  expect_rows(rows);
}

TEST(RuleCTest, MergesParallelPlaces) {
  // Places are tried in name order, not in the order of the arc string, so a absorbs b and c is
  // left. In the second row a feeds t3 and has no partner. Places d and e match each other, but
  // two units in rule both out as candidates.
  const RuleRow rows[] = {
      {"three parallel places: the first two in name order", apply_rule_c,
       "c>t2 b>t2 a>t2", "t1>c t1>b t1>a",
       "P a in{t1} out{t2}\nP c in{t1} out{t2}\n"
       "T t1 in{} out{a c}\nT t2 in{a c} out{}\n"
       "A a {a b}\nA b {b}\nA c {c}\nA t1 {t1}\nA t2 {t2}\n",
       "C:t1,a,b,t2 reduced\n"},
      {"the first candidate that has a partner survives", apply_rule_c,
       "a>t3 b>t2 c>t2", "t1>a t1>b t1>c",
       "P a in{t1} out{t3}\nP b in{t1} out{t2}\n"
       "T t1 in{} out{a b}\nT t2 in{b} out{}\nT t3 in{a} out{}\n"
       "A a {a}\nA b {b c}\nA c {c}\nA t1 {t1}\nA t2 {t2}\nA t3 {t3}\n",
       "C:t1,b,c,t2 reduced\n"},
      {"input and output transition the same", apply_rule_c, "p>t q>t",
       "t>p t>q",
       "P p in{t} out{t}\nT t in{p} out{p}\nA p {p q}\nA q {q}\nA t {t}\n",
       "C:t,p,q,t reduced\n"},
      {"two units in are no candidate", apply_rule_c, "d>t2 e>t2",
       "t1>d*2 t1>e*2", nullptr, ""},
      {"a further output is not parallel", apply_rule_c, "a>t2 f>t2 f>t3",
       "t1>a t1>f", nullptr, ""},
      {"empty net", apply_rule_c, "", "", nullptr, ""},
  };
  expect_rows(rows);
}

TEST(RuleDTest, MergesParallelTransitions) {
  // Partners must agree in units as well as in names: w also runs from p to q, but with two units,
  // so only v is absorbed and q keeps w*2.
  const RuleRow rows[] = {
      {"two parallel transitions", apply_rule_d, "p>v p>u p>w", "v>q u>q w>q*2",
       "P p in{} out{u w}\nP q in{u w*2} out{}\n"
       "T u in{p} out{q}\nT w in{p} out{q*2}\n"
       "A p {p}\nA q {q}\nA u {u v}\nA v {v}\nA w {w}\n",
       "D:p,u,v,q reduced\n"},
      {"different output places", apply_rule_d, "p>u p>v", "u>q v>r", nullptr,
       ""},
      {"empty net", apply_rule_d, "", "", nullptr, ""},
  };
  expect_rows(rows);
}

TEST(RuleEFTest, RemoveSelfLoops) {
  // In the namesake row x is folded into itself, so its set stays {x}; the place is erased and the
  // transition remains, since the two live in separate maps.
  const RuleRow rows[] = {
      {"E: the transition keeps its other arcs", apply_rule_e, "a>t p>t",
       "t>b t>p",
       "P a in{} out{t}\nP b in{t} out{}\nT t in{a} out{b}\n"
       "A a {a}\nA b {b}\nA p {p}\nA t {p t}\n",
       "E:t,p reduced\n"},
      {"E: a transition left without arcs stays", apply_rule_e, "p>t", "t>p",
       "T t in{} out{}\nA p {p}\nA t {p t}\n", "E:t,p reduced\n"},
      {"E: a place in a loop with its namesake transition", apply_rule_e, "x>x",
       "x>x", "T x in{} out{}\nA x {x}\n", "E:x,x reduced\n"},
      {"E: a loop of two units", apply_rule_e, "p>t*2", "t>p*2", nullptr, ""},
      {"E: from one transition to another", apply_rule_e, "p>u", "t>p", nullptr,
       ""},
      {"F: the place keeps its other arcs, the tag is D", apply_rule_f,
       "p>tb p>t", "ta>p t>p",
       "P p in{ta} out{tb}\nT ta in{} out{p}\nT tb in{p} out{}\n"
       "A p {p t}\nA t {t}\nA ta {ta}\nA tb {tb}\n",
       "D:t,p reduced\n"},
      {"F: a place left without arcs stays", apply_rule_f, "p>t", "t>p",
       "P p in{} out{}\nA p {p t}\nA t {t}\n", "D:t,p reduced\n"},
      {"F: a loop of two units", apply_rule_f, "p>t*2", "t>p*2", nullptr, ""},
      {"F: empty net", apply_rule_f, "", "", nullptr, ""},
  };
  expect_rows(rows);
}

TEST(RulesTest, LoopInstancesAreLeftToRulesEAndF) {
  // In the first two rows the loop passes the other tests of the rule: p has t as its only output,
  // and t has p as its only input. Only the comparison of the two neighbours turns it down. In the
  // third row the scan moves on from t to u.
  const RuleRow rows[] = {
      {"rule A with a loop instance", apply_rule_a, "p>t", "t>p x>p", nullptr,
       ""},
      {"rule B with a loop instance", apply_rule_b, "p>t", "t>p t>q", nullptr,
       ""},
      {"rule A goes on past a loop instance", apply_rule_a, "p>t q>u",
       "t>p u>r",
       "P p in{t} out{t}\nP q in{} out{}\nT t in{p} out{p}\n"
       "A p {p}\nA q {q r u}\nA r {r}\nA t {t}\nA u {u}\n",
       "A:q,u,r reduced\n"},
  };
  expect_rows(rows);
}

}  // namespace
