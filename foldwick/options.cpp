/*
 * Turns rule letters into a set, ignoring order, repeats and other characters: "fax" enables A and
 * F.
 */
#include "foldwick/options.h"

RuleSet rules_from_letters(const std::string& value) {
  RuleSet enabled;
  for (int rule = 0; rule < kRuleCount; ++rule) {
    enabled.set(
        static_cast<Rule>(rule),
        value.find(static_cast<char>('A' + rule)) != std::string::npos ||
            value.find(static_cast<char>('a' + rule)) != std::string::npos);
  }
  return enabled;
}
