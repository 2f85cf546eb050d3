#include "tests/foldwick/reference/reduce_net.h"

#include <array>
#include <iostream>

#include "tests/foldwick/reference/rules.h"

namespace reference {
namespace {

using RuleScan = bool (*)(const NetMaps&, std::ostream*);

// Indexed by Rule, in the order in which a step tries them.
const std::array<RuleScan, kRuleCount> kRules = {apply_rule_a, apply_rule_b,
                                                 apply_rule_c, apply_rule_d,
                                                 apply_rule_e, apply_rule_f};

bool apply_first_rule(const NetMaps& net, const ReductionSettings& settings) {
  for (int rule = 0; rule < kRuleCount; ++rule) {
    if (settings.rules.has(static_cast<Rule>(rule)) &&
        kRules[rule](net, settings.log))
      return true;
  }
  return false;
}

}  // namespace

void reduce_net(const NetMaps& net, const ReductionSettings& settings) {
  bool progress = true;
  for (int32_t step = 0; progress && step < settings.steps; ++step) {
    // Every step starts afresh from rule A and the first entry: an applied
    // rule can enable an earlier rule anywhere in the net.
    progress = apply_first_rule(net, settings);
    if (!is_net_consistent(net.p_map, net.t_map))
      std::cout << "\nNet inconsistent on step " << step << "\n";
  }
}

}  // namespace reference
