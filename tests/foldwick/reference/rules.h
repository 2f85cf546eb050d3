// The six reduction rules as plain scans of the maps, and the fold that
// records what a rule merged: the reference that the reduction engine of
// foldwick must agree with, instance for instance.
//
// Each rule scans its map from the first entry in name order, applies the
// first instance it finds and returns true, or returns false when it finds
// none. It changes only the maps of `net`, and writes its one reduction log
// line to `*log` unless `log` is null. No rule keeps state between calls.
#ifndef TESTS_FOLDWICK_REFERENCE_RULES_H_
#define TESTS_FOLDWICK_REFERENCE_RULES_H_

#include <ostream>
#include <string>

#include "foldwick/in_memory_net.h"

namespace reference {

// Adds `absorbed` and every name of the aggregation set of `absorbed` to the
// aggregation set of `survivor`. The set of `absorbed` stays as it is.
void fold_into(AggregationMap& aggregation_map, const std::string& survivor,
               const std::string& absorbed);

// Series places: a transition t with one input unit from pi and one output
// unit to pj != pi, t being the only output of pi. Folds pj and t into pi,
// which takes over every arc of pj; logs "A:pi,t,pj reduced". When pj has no
// entry in p_map it prints "\n missing place_j!\n" to standard output and
// returns false, keeping the folds.
bool apply_rule_a(const NetMaps& net, std::ostream* log);

// Series transitions: a place p with one input unit from ti and one output
// unit to tj != ti, p being the only input of tj. Folds p and tj into ti,
// which loses its arc to p and takes over every output arc of tj; logs
// "B:ti,p,tj reduced".
bool apply_rule_b(const NetMaps& net, std::ostream* log);

// Parallel places: the first place, in name order, with one input unit and
// one output unit that has a partner with the same inputs and outputs
// absorbs the first such partner; logs "C:in,survivor,absorbed,out reduced".
bool apply_rule_c(const NetMaps& net, std::ostream* log);

// Parallel transitions, the mirror of rule C; logs
// "D:in,survivor,absorbed,out reduced".
bool apply_rule_d(const NetMaps& net, std::ostream* log);

// Self-loop place: the first place whose only arcs are one unit from a
// transition t and one unit back to t is folded into t; logs "E:t,p reduced".
bool apply_rule_e(const NetMaps& net, std::ostream* log);

// Self-loop transition: the first transition whose only arcs are one unit
// from a place p and one unit back to p is folded into p. Its log line
// carries the tag of rule D: "D:t,p reduced".
bool apply_rule_f(const NetMaps& net, std::ostream* log);

}  // namespace reference

#endif  // TESTS_FOLDWICK_REFERENCE_RULES_H_
