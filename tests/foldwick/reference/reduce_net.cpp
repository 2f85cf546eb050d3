#include "tests/foldwick/reference/reduce_net.h"

#include <iostream>

#include "tests/foldwick/reference/rules.h"

namespace reference {
namespace {

using Rule = bool (*)(const NetMaps&, std::ostream*);

// In the order in which a step tries them, indexed like rule_enabled.
const std::array<Rule, 6> kRules = {apply_rule_a, apply_rule_b, apply_rule_c,
                                    apply_rule_d, apply_rule_e, apply_rule_f};

bool apply_first_rule(const NetMaps& net, const ReductionSettings& settings) {
  for (size_t letter = 0; letter < kRules.size(); ++letter) {
    if (settings.rule_enabled[letter] && kRules[letter](net, settings.log))
      return true;
  }
  return false;
}

}  // namespace

bool reduce_net(const NetMaps& net, const ReductionSettings& settings) {
  bool progress = true;
  for (int32_t step = 0; progress && step < settings.steps; ++step) {
    // Every step starts afresh from rule A and the first entry: an applied
    // rule can enable an earlier rule anywhere in the net.
    progress = apply_first_rule(net, settings);
    if (!is_net_consistent(net.p_map, net.t_map))
      std::cout << "\nNet inconsistent on step " << step << "\n";
  }
  return true;
}

}  // namespace reference
