// The reduction driver over the scanning rules: the reference for
// foldwick's ReductionEngine::run.
#ifndef TESTS_FOLDWICK_REFERENCE_REDUCE_NET_H_
#define TESTS_FOLDWICK_REFERENCE_REDUCE_NET_H_

#include <cstdint>
#include <ostream>

#include "foldwick/in_memory_net.h"
#include "foldwick/rule_set.h"

namespace reference {

struct ReductionSettings {
  RuleSet rules;
  // At most this many steps; 0 or less runs none.
  int32_t steps;
  // The reduction log; null when no log is written.
  std::ostream* log;
};

// Runs steps while the previous step applied a rule and fewer than
// `settings.steps` have run. A step tries the enabled rules in the order A to
// F and applies the first that finds an instance, scanning the maps. After
// every step, also the one that applied nothing, the whole net is tested; a
// failed test prints "\nNet inconsistent on step N\n" (N counting from 0)
// and the run goes on. The maps then hold the reduced net.
void reduce_net(const NetMaps& net, const ReductionSettings& settings);

}  // namespace reference

#endif  // TESTS_FOLDWICK_REFERENCE_REDUCE_NET_H_
