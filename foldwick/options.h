// foldwick's own command-line values.
#ifndef FOLDWICK_OPTIONS_H_
#define FOLDWICK_OPTIONS_H_

#include <string>

#include "foldwick/rule_set.h"

// Returns the rules that `value` enables: a rule is enabled when its letter
// occurs in `value`, as a capital or a small letter.
RuleSet rules_from_letters(const std::string& value);

#endif  // FOLDWICK_OPTIONS_H_
