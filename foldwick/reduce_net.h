// The reduction driver: one rule instance per step until nothing applies.
#ifndef FOLDWICK_REDUCE_NET_H_
#define FOLDWICK_REDUCE_NET_H_

#include <array>
#include <cstdint>
#include <ostream>

#include "foldwick/in_memory_net.h"

struct ReductionSettings {
  // One flag per rule letter, A to F.
  std::array<bool, 6> rule_enabled;
  // At most this many steps; 0 or less runs none.
  int32_t steps;
  // The reduction log; null when no log is written.
  std::ostream* log;
};

// Runs steps while the previous step applied a rule and fewer than
// `settings.steps` have run. A step tries the enabled rules in the order A to
// F and applies the first that finds an instance. After every step, also the
// one that applied nothing, the net is tested; a failed test prints
// "\nNet inconsistent on step N\n" (N counting from 0) and the run goes on.
// The maps then hold the reduced net. Returns true. (foldwick's main runs
// the ReductionEngine itself and lets the writer read the net from it.)
bool reduce_net(const NetMaps& net, const ReductionSettings& settings);

#endif  // FOLDWICK_REDUCE_NET_H_
