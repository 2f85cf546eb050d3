// Which of the six reduction rules, A to F, a reduction may apply.
#ifndef FOLDWICK_RULE_SET_H_
#define FOLDWICK_RULE_SET_H_

#include <cstdint>

// The rules by letter, in the order in which a step tries them.
enum Rule { kRuleA, kRuleB, kRuleC, kRuleD, kRuleE, kRuleF };
constexpr int kRuleCount = 6;

class RuleSet {
 public:
  // No rule.
  constexpr RuleSet() = default;
  static constexpr RuleSet all() { return RuleSet((1u << kRuleCount) - 1); }

  constexpr bool has(Rule rule) const { return (bits_ >> rule) & 1u; }
  void set(Rule rule, bool enabled) {
    bits_ = enabled ? bits_ | 1u << rule : bits_ & ~(1u << rule);
  }

  friend constexpr bool operator==(RuleSet a, RuleSet b) {
    return a.bits_ == b.bits_;
  }
  friend constexpr bool operator!=(RuleSet a, RuleSet b) { return !(a == b); }

 private:
  explicit constexpr RuleSet(uint32_t bits) : bits_(bits) {}
  uint32_t bits_ = 0;
};

#endif  // FOLDWICK_RULE_SET_H_
